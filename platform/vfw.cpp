// Video file services: the writing itself is the movie codecs module's
// (moviecodecs/aviwriter.cpp), loaded on first use; the compressor chooser is here.
#include "platform/vfw.h"
#include "platform/moviecodecs/moviecodecs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include <string>

namespace {

// Forwards the AVI file, stream and compressor calls to the table from NXLoadMovieCodecs, and
// answers with an error, null or zero when there is none. The chooser runs here: AVISaveOptions
// and ICCompressorChoose pack the caller's settings into an NXCompressorChoice, RunChooser lets
// the user or a hook change it, and the result is copied back only on IDOK. To learn which
// compressors to list, the chooser calls ICOpen, ICGetInfo and ICClose.
constexpr DWORD kFullFrames = mmioFOURCC('D', 'I', 'B', ' ');
// The compressors the chooser offers, in its order (those the codecs lack are left out).
const DWORD kChooserCompressors[] = {mmioFOURCC('M', 'S', 'V', 'C'), mmioFOURCC('M', 'J', 'P', 'G'),
                                     mmioFOURCC('c', 'v', 'i', 'd')};

// Shared by the whole process without a lock; while it is set, RunChooser builds no dialog.
NXCompressorChooserHook g_chooserHook = nullptr;

// The compressor's own code and description, false when the codecs have none for it.
bool DescribeCompressor(DWORD handler, DWORD& code, std::u16string& description)
{
    HIC compressor = ICOpen(ICTYPE_VIDEO, handler, ICMODE_QUERY);
    if (!compressor)
        return false;
    ICINFO info;
    const bool ok = ICGetInfo(compressor, &info, sizeof info) != 0;
    // Closed before the result is checked, so a failed query does not leak the handle.
    ICClose(compressor);
    if (!ok)
        return false;
    // The compressor's own code may differ from the one asked for; the list stores this one.
    code = info.fccHandler;
    description.assign(reinterpret_cast<const char16_t*>(info.szDescription));
    return true;
}

// The chooser dialog: the compressor (or full frames) and the key frame interval.
int RunChooser(NXCompressorChoice& choice, bool keyFrames, const char* title)
{
    // The hook edits the choice directly, so its values bypass the range of the spin box.
    if (g_chooserHook)
        return g_chooserHook(&choice);
    QDialog dialog;
    dialog.setWindowTitle(title && *title ? title : "Video Compression");
    auto* layout = new QFormLayout(&dialog);
    auto* list = new QComboBox(&dialog);
    // Added first, so it stays selected when the offered handler opens no compressor, as with "DIB
    // ".
    list->addItem("Full Frames (Uncompressed)", QVariant(uint(kFullFrames)));
    DWORD code = 0;
    std::u16string description;
    for (DWORD handler : kChooserCompressors)
        if (DescribeCompressor(handler, code, description))
            list->addItem(QString::fromStdU16String(description), QVariant(uint(code)));
    // Searches by the code the compressor reports, the same value stored as item data above.
    if (DescribeCompressor(choice.handler, code, description))
        list->setCurrentIndex(list->findData(QVariant(uint(code))));
    layout->addRow("Compressor:", list);
    QSpinBox* key = nullptr;
    if (keyFrames) {
        key = new QSpinBox(&dialog);
        key->setRange(1, 9999);
        key->setValue(choice.keyFrameEvery > 0 ? choice.keyFrameEvery : 1);
        layout->addRow("Key frame every (frames):", key);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    choice.handler = list->currentData().toUInt();
    // Without the spin box the interval stays as the caller gave it.
    if (key)
        choice.keyFrameEvery = key->value();
    return IDOK;
}

}  // namespace

DWORD VideoForWindowsVersion() { return 0x010A0000; }

void AVIFileInit()
{
    // A failed load goes unreported to the caller here; AVIFileOpen is the call that returns an
    // error for it.
    if (const NXMovieCodecTable* codecs = NXLoadMovieCodecs())
        codecs->aviFileInit();
}

// Files still open are not closed by this; each needs its own release.
void AVIFileExit() {}

// Without the codecs no file opens (the reason is on the error output and in
// NXMovieCodecsError()); every other call then has nothing to act on.
HRESULT AVIFileOpen(PAVIFILE* file, LPCSTR path, UINT mode, LPVOID)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs) {
        if (file)
            *file = nullptr;
        // A missing out pointer is the caller's error even when the codecs are absent.
        return file ? AVIERR_FILEOPEN : AVIERR_BADPARAM;
    }
    return codecs->aviFileOpen(file, path, mode);
}

HRESULT AVIFileCreateStream(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFO* info)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs) {
        // Cleared so that a later AVIStreamRelease on it sees null and does nothing.
        if (stream)
            *stream = nullptr;
        return AVIERR_BADPARAM;
    }
    return codecs->aviFileCreateStream(file, stream, info);
}

ULONG AVIFileRelease(PAVIFILE file)
{
    // A null file returns 0 without loading the codecs.
    const NXMovieCodecTable* codecs = file ? NXLoadMovieCodecs() : nullptr;
    return codecs ? codecs->aviFileRelease(file) : 0;
}

HRESULT NXAviFileClose(PAVIFILE file)
{
    // A null file also gives AVIERR_OK, so only the result of AVIFileOpen tells that a file was
    // opened at all.
    const NXMovieCodecTable* codecs = file ? NXLoadMovieCodecs() : nullptr;
    return codecs ? codecs->aviFileClose(file) : AVIERR_OK;
}

HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options, LPVOID)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs) {
        if (compressed)
            *compressed = nullptr;
        return compressed ? AVIERR_NOCOMPRESSOR : AVIERR_BADPARAM;
    }
    return codecs->aviMakeCompressedStream(compressed, source, options);
}

HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    return codecs ? codecs->aviStreamSetFormat(stream, position, format, size) : AVIERR_BADPARAM;
}

HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG bufferSize, DWORD,
                       LONG* samplesWritten, LONG* bytesWritten)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    if (!codecs) {
        // Both counts are optional; zeroing them keeps a caller from adding up stale values.
        if (samplesWritten)
            *samplesWritten = 0;
        if (bytesWritten)
            *bytesWritten = 0;
        return AVIERR_BADPARAM;
    }
    return codecs->aviStreamWrite(stream, start, samples, buffer, bufferSize, samplesWritten, bytesWritten);
}

ULONG AVIStreamRelease(PAVISTREAM stream)
{
    const NXMovieCodecTable* codecs = stream ? NXLoadMovieCodecs() : nullptr;
    return codecs ? codecs->aviStreamRelease(stream) : 0;
}

// Runs one chooser per stream and stops at the first cancel or null record. Earlier records keep
// their new settings: with three streams and a cancel at the second, options[0] is already
// changed.
INT_PTR AVISaveOptions(HWND, UINT flags, int streams, PAVISTREAM*, AVICOMPRESSOPTIONS** options)
{
    if (streams < 1 || !options)
        return IDCANCEL;
    for (int i = 0; i < streams; ++i) {
        AVICOMPRESSOPTIONS* o = options[i];
        if (!o)
            return IDCANCEL;
        NXCompressorChoice choice = {o->fccHandler, LONG(o->dwKeyFrameEvery), LONG(o->dwQuality)};
        if (RunChooser(choice, flags & ICMF_CHOOSE_KEYFRAME, nullptr) != IDOK)
            return IDCANCEL;
        o->fccType = streamtypeVIDEO;
        o->fccHandler = choice.handler;
        // Keeps the interval at 1 or more, since a hook or a hidden spin box can leave 0 here.
        o->dwKeyFrameEvery = DWORD(choice.keyFrameEvery > 0 ? choice.keyFrameEvery : 1);
        // The dialog has no quality field, so without a hook the incoming value returns unchanged,
        // including (DWORD)-1 for the default.
        o->dwQuality = DWORD(choice.quality);
        o->dwFlags |= AVICOMPRESSF_VALID | AVICOMPRESSF_KEYFRAMES;
    }
    return IDOK;
}

HRESULT AVISaveOptionsFree(int streams, AVICOMPRESSOPTIONS** options)
{
    // The chooser keeps no format or parameter blocks of its own.
    for (int i = 0; options && i < streams; ++i)
        if (options[i]) {
            // Only clears the pointers; a block the caller attached remains the caller's to free.
            options[i]->lpFormat = options[i]->lpParms = nullptr;
            options[i]->cbFormat = options[i]->cbParms = 0;
        }
    return AVIERR_OK;
}

// The mode is dropped, so ICMODE_QUERY and ICMODE_COMPRESS open a compressor the same way.
HIC ICOpen(DWORD type, DWORD handler, UINT)
{
    const NXMovieCodecTable* codecs = NXLoadMovieCodecs();
    return codecs ? codecs->icOpen(type, handler) : nullptr;
}

LRESULT ICGetInfo(HIC compressor, ICINFO* info, DWORD size)
{
    const NXMovieCodecTable* codecs = compressor ? NXLoadMovieCodecs() : nullptr;
    return codecs ? codecs->icGetInfo(compressor, info, size) : 0;
}

LRESULT ICClose(HIC compressor)
{
    const NXMovieCodecTable* codecs = compressor ? NXLoadMovieCodecs() : nullptr;
    return codecs ? codecs->icClose(compressor) : 0;
}

BOOL ICCompressorChoose(HWND, UINT flags, LPVOID, LPVOID, COMPVARS* state, LPCSTR title)
{
    // The caller must set cbSize first; a smaller record might lack fields written below.
    if (!state || state->cbSize < LONG(sizeof(COMPVARS)))
        return FALSE;
    NXCompressorChoice choice = {state->fccHandler, state->lKey, state->lQ};
    if (RunChooser(choice, flags & ICMF_CHOOSE_KEYFRAME, title) != IDOK)
        return FALSE;
    // Closed only once a choice is accepted, so cancelling leaves the earlier compressor open.
    if (state->hic)
        ICClose(state->hic);
    // Full frames open nothing, so hic can be null although TRUE is returned; fccHandler holds the
    // choice.
    state->hic = ICOpen(ICTYPE_VIDEO, choice.handler, ICMODE_COMPRESS);
    state->fccType = ICTYPE_VIDEO;
    state->fccHandler = choice.handler;
    state->lKey = choice.keyFrameEvery;
    state->lQ = choice.quality;
    state->dwFlags |= ICMF_COMPVARS_VALID;
    return TRUE;
}

void ICCompressorFree(COMPVARS* state)
{
    if (!state)
        return;
    if (state->hic)
        ICClose(state->hic);
    // With the handle null, a second call closes nothing; the record itself stays the caller's.
    state->hic = nullptr;
}

// Returns the previous hook so the caller can put it back; null restores the dialog.
NXCompressorChooserHook NXSetCompressorChooserHook(NXCompressorChooserHook hook)
{
    NXCompressorChooserHook old = g_chooserHook;
    g_chooserHook = hook;
    return old;
}
