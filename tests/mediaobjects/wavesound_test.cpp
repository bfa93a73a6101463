// Wave sounds: RIFF WAVE files from outside (every chunk size checked), IMA ADPCM
// decoded into 8-bit PCM and compared with the 16-bit samples another decoder made of it, and
// playback on the silent output device: one sound at a time, the end learnt by polling,
// seeking while playing, looping only from the start.
#include "mediaobjects/wavesound.h"
#include "platform/mmsystem.h"
#include "platform/soundout/soundout.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

DWORD g_now = 5000;

class WaveSounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        NXWaveOutUseSilentDevice(true);
        NXWaveOutSetClock([] { return g_now; });
        g_now = 5000;
        ASSERT_TRUE(InitWaveOutput());
    }
    void TearDown() override
    {
        NXWaveOutSetClock(nullptr);
        EXPECT_EQ(g_CurrentWave, nullptr);
        EXPECT_EQ(NXWaveOutOpenCount(), 0);
    }
};

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, int v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
Bytes Chunk(const char* id, const Bytes& body, uint32_t declared = 0xFFFFFFFF)
{
    Bytes b(id, id + 4);
    Put32(b, declared == 0xFFFFFFFF ? uint32_t(body.size()) : declared);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1)
        b.push_back(0);
    return b;
}
Bytes Format(int tag, int channels, uint32_t rate, int align, int bits, int extra = -1)
{
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * uint32_t(align));
    Put16(b, align);
    Put16(b, bits);
    if (extra >= 0) {
        Put16(b, 2);
        Put16(b, extra);
    }
    return b;
}
Bytes Riff(const std::vector<Bytes>& chunks, int sizeAdjust = 0)
{
    Bytes body = {'W', 'A', 'V', 'E'};
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    Put32(b, uint32_t(int(body.size()) + sizeAdjust));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes Count32(uint32_t n)
{
    Bytes b;
    Put32(b, n);
    return b;
}
Bytes Short(Bytes b, size_t n)
{
    b.resize(n);
    return b;
}
Bytes Samples(size_t n, uint8_t value = 0x80) { return Bytes(n, value); }

Bytes ReadFixture(const char* name)
{
    std::ifstream in(std::string(NX_TEST_DATA) + "/media/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The samples of a 16-bit PCM file (the data chunk that follows a 16-byte format chunk).
std::vector<int16_t> Pcm16(const Bytes& file)
{
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 | uint32_t(file[at + 7]) << 24;
        if (std::memcmp(&file[at], "data", 4) == 0) {
            std::vector<int16_t> out(size / 2);
            std::memcpy(out.data(), &file[at + 8], out.size() * 2);
            return out;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace

TEST_F(WaveSounds, FilesThatAreNotUsableSoundsAreRefusedAndOnlyADataChunkGivesContent)
{
    const Bytes fmt8 = Chunk("fmt ", Format(1, 1, 8000, 1, 8));
    const Bytes data = Chunk("data", Samples(800));
    const Bytes imaFmt = Chunk("fmt ", Format(0x11, 1, 8000, 256, 4, 505));
    struct Case {
        const char* what;
        Bytes file;
        int result;
        uint32_t dataSize;
    } cases[] = {
        {"a text file", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}), kMediaNotWave, 0},
        {"a RIFF file of another form", Bytes({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}), kMediaNotWave, 0},
        {"no data chunk", Riff({fmt8}), kMediaOk, 0},
        {"8-bit mono", Riff({fmt8, data}), kMediaOk, 800},
        {"data before the format", Riff({data, fmt8}), kMediaNotWave, 0},
        {"two format chunks", Riff({fmt8, fmt8, data}), kMediaNotWave, 0},
        {"an empty data chunk", Riff({fmt8, Chunk("data", {})}), kMediaNotWave, 0},
        {"a chunk beyond the RIFF chunk", Riff({fmt8, data}, -10), kMediaNotWave, 0},
        {"data longer than the file", Riff({fmt8, Chunk("data", Samples(100), 5000)}, 0), kMediaNotWave, 0},
        {"a format of 14 bytes", Riff({Chunk("fmt ", Short(Format(1, 1, 8000, 1, 8), 14)), data}), kMediaNotWave, 0},
        {"no channels", Riff({Chunk("fmt ", Format(1, 0, 8000, 1, 8)), data}), kMediaNotWave, 0},
        {"no block alignment", Riff({Chunk("fmt ", Format(1, 1, 8000, 0, 8)), data}), kMediaNotWave, 0},
        {"another compression", Riff({Chunk("fmt ", Format(2, 1, 8000, 256, 4, 500)), data}), kMediaNotWave, 0},
        {"IMA ADPCM of 3 bits", Riff({Chunk("fmt ", Format(0x11, 1, 8000, 256, 3, 505)), data}), kMediaNotWave, 0},
        {"IMA ADPCM without samples per block", Riff({Chunk("fmt ", Format(0x11, 1, 8000, 256, 4, 0)), data}),
         kMediaNotWave, 0},
        {"IMA ADPCM blocks that cannot hold their samples",
         Riff({Chunk("fmt ", Format(0x11, 1, 8000, 256, 4, 600)), Chunk("data", Samples(512))}), kMediaNotWave, 0},
        {"IMA ADPCM blocks smaller than their headers",
         Riff({Chunk("fmt ", Format(0x11, 2, 8000, 4, 4, 1)), Chunk("data", Samples(512))}), kMediaNotWave, 0},
        {"a fact chunk cut short", Riff({fmt8, Chunk("fact", Bytes(2, 0)), data}), kMediaNotWave, 0},
        {"a fact chunk of no samples", Riff({fmt8, Chunk("fact", Count32(0)), data}), kMediaNotWave, 0},
        {"PCM of 4 bits", Riff({Chunk("fmt ", Format(1, 2, 8000, 512, 4)), data}), kMediaNotWave, 0},
        // Part bytes a sample in blocks of the length whole bytes give: still not playable.
        {"PCM of 12 bits, a byte a sample", Riff({Chunk("fmt ", Format(1, 1, 8000, 1, 12)), data}), kMediaNotWave, 0},
        {"PCM of 20 bits, two bytes a sample", Riff({Chunk("fmt ", Format(1, 2, 8000, 4, 20)), data}), kMediaNotWave,
         0},
        {"PCM of 12 bits in blocks of two bytes", Riff({Chunk("fmt ", Format(1, 1, 8000, 2, 12)), data}),
         kMediaNotWave, 0},
        {"16-bit stereo", Riff({Chunk("fmt ", Format(1, 2, 8000, 4, 16)), data}), kMediaOk, 800},
        {"PCM blocks longer than a sample of each channel", Riff({Chunk("fmt ", Format(1, 1, 8000, 4, 8)), data}),
         kMediaNotWave, 0},
        {"a fact chunk before the data cuts it", Riff({fmt8, Chunk("fact", Count32(300)), data}), kMediaOk, 300},
        {"a fact chunk after the data does nothing", Riff({fmt8, data, Chunk("fact", Count32(300))}), kMediaOk, 800},
        {"other chunks are skipped (odd sizes padded)", Riff({Chunk("LIST", Bytes(5, 'x')), fmt8, data}), kMediaOk,
         800},
        {"IMA ADPCM, two whole blocks", Riff({imaFmt, Chunk("data", Samples(512))}), kMediaOk, 1010},
        {"IMA ADPCM, a part block of 4 + 10 bytes", Riff({imaFmt, Chunk("data", Samples(256 + 14))}), kMediaOk,
         505 + 1 + 20},
        // Blocks with room to spare: a cut block gives at most one block's samples.
        {"IMA ADPCM, a data chunk shorter than one roomy block",
         Riff({Chunk("fmt ", Format(0x11, 1, 8000, 1000, 4, 9)), Chunk("data", Samples(999))}), kMediaOk, 9},
        {"IMA ADPCM, a roomy block and a cut one",
         Riff({Chunk("fmt ", Format(0x11, 2, 8000, 1000, 4, 9)), Chunk("data", Samples(1500))}), kMediaOk, 2 * 18},
    };
    for (const Case& c : cases) {
        WaveSound s;
        EXPECT_EQ(s.LoadBytes(c.file.data(), c.file.size()), c.result) << c.what;
        EXPECT_EQ(s.GetDataSize(), c.dataSize) << c.what;
        if (c.dataSize == 0) {
            EXPECT_FALSE(s.Play()) << c.what;
        }
    }
}

TEST_F(WaveSounds, FilesAreReadFromTheirPathAndAMissingOneIsReported)
{
    WaveSound missing;
    missing.SetPath("/nonexistent/nx_no_sound.wav");
    EXPECT_EQ(missing.Load(), kMediaFileNotOpened);

    // One second of 16-bit stereo at 22050 Hz from a file.
    Bytes file = Riff({Chunk("fmt ", Format(1, 2, 22050, 4, 16)), Chunk("data", Samples(22050 * 4, 0))});
    const std::string path = ::testing::TempDir() + "nx_one_second.wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    WaveSound s;
    s.SetPath(path.c_str());
    ASSERT_EQ(s.Load(), kMediaOk);
    EXPECT_EQ(s.GetLength(), 1000);
    EXPECT_EQ(s.GetPosition(), 0);
    EXPECT_EQ(s.GetFormat().wBitsPerSample, 16);
    std::remove(path.c_str());

    // Without an output device nothing is loaded, and that is no error.
    g_WaveReady = 0;
    WaveSound quiet;
    quiet.SetPath(path.c_str());
    EXPECT_EQ(quiet.Load(), kMediaOk);
    EXPECT_EQ(quiet.GetDataSize(), 0u);
    g_WaveReady = 1;
}

TEST_F(WaveSounds, ImaAdpcmDecodesToThe8BitFormOfAnIndependentDecodersSamples)
{
    struct Pair {
        const char* ima;
        const char* pcm;
        int channels;
        uint32_t frames;   // the fact chunk's count, less than the blocks hold
        uint32_t rate;
    } pairs[] = {
        {"sine_ima.wav", "sine_decoded16.wav", 1, 1103, 11025},
        {"stereo_ima.wav", "stereo_decoded16.wav", 2, 400, 8000},
    };
    for (const Pair& p : pairs) {
        const Bytes ima = ReadFixture(p.ima);
        const std::vector<int16_t> original = Pcm16(ReadFixture(p.pcm));
        ASSERT_FALSE(ima.empty()) << p.ima;
        WaveSound s;
        ASSERT_EQ(s.LoadBytes(ima.data(), ima.size()), kMediaOk) << p.ima;
        EXPECT_EQ(s.GetFormat().wf.wFormatTag, WAVE_FORMAT_PCM);
        EXPECT_EQ(s.GetFormat().wBitsPerSample, 8);
        EXPECT_EQ(s.GetFormat().wf.nChannels, p.channels);
        EXPECT_EQ(s.GetFormat().wf.nBlockAlign, p.channels);
        EXPECT_EQ(s.GetFormat().wf.nSamplesPerSec, p.rate);
        ASSERT_EQ(s.GetDataSize(), p.frames * uint32_t(p.channels)) << p.ima;
        ASSERT_GE(original.size(), size_t(s.GetDataSize()));
        int worst = 0;
        for (uint32_t i = 0; i < s.GetDataSize(); ++i) {
            const int expected = (uint16_t(original[i]) ^ 0x8000) >> 8;
            worst = std::max(worst, std::abs(int(s.GetSamples()[i]) - expected));
        }
        EXPECT_EQ(worst, 0) << p.ima;
    }
}

TEST_F(WaveSounds, OneSoundPlaysAtATimeAndItsEndIsLearntByPolling)
{
    const Bytes file = Riff({Chunk("fmt ", Format(1, 1, 8000, 1, 8)), Chunk("data", Samples(8000))});
    WaveSound a, b;
    ASSERT_EQ(a.LoadBytes(file.data(), file.size()), kMediaOk);
    ASSERT_EQ(b.LoadBytes(file.data(), file.size()), kMediaOk);
    ASSERT_EQ(a.GetLength(), 1000);

    EXPECT_TRUE(a.Play());
    EXPECT_EQ(g_CurrentWave, &a);
    g_now += 400;
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_EQ(a.GetPosition(), 400);
    EXPECT_TRUE(a.Play());   // already playing: nothing changes
    EXPECT_EQ(a.GetPosition(), 400);

    // A second sound stops the first, which keeps its place.
    EXPECT_TRUE(b.Play());
    EXPECT_EQ(g_CurrentWave, &b);
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(a.GetBytePosition(), 3200u);
    EXPECT_EQ(NXWaveOutOpenCount(), 1);

    g_now += 999;
    EXPECT_TRUE(b.IsPlaying());
    g_now += 1;
    EXPECT_FALSE(b.IsPlaying());   // the poll frees the device
    EXPECT_EQ(g_CurrentWave, nullptr);
    EXPECT_EQ(NXWaveOutOpenCount(), 0);
    EXPECT_EQ(b.GetBytePosition(), 0u);   // the place where that playback started

    // The first plays on from its place: 600 ms are left.
    EXPECT_TRUE(a.Play());
    g_now += 599;
    EXPECT_TRUE(a.IsPlaying());
    g_now += 1;
    EXPECT_FALSE(a.IsPlaying());
}

TEST_F(WaveSounds, SeekingRestartsAPlayingSoundAndALoopLoopsOnlyFromTheStart)
{
    const Bytes file = Riff({Chunk("fmt ", Format(1, 1, 8000, 1, 8)), Chunk("data", Samples(8000))});
    WaveSound s;
    ASSERT_EQ(s.LoadBytes(file.data(), file.size()), kMediaOk);
    s.SetLoop(TRUE);
    ASSERT_TRUE(s.Play());
    g_now += 2500;
    EXPECT_TRUE(s.IsPlaying());   // looping from the start: still going
    EXPECT_EQ(s.GetPosition(), 500);

    s.Seek(500);                  // restarts from 500 ms, and now plays once to the end
    EXPECT_EQ(g_CurrentWave, &s);
    EXPECT_EQ(s.GetPosition(), 500);
    g_now += 499;
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_EQ(s.GetPosition(), 999);
    g_now += 1;
    EXPECT_FALSE(s.IsPlaying());

    // Seeking a sound that does not play only moves its place; beyond the end it stays
    // at the end, a negative time counts as a very large one.
    s.Seek(250);
    EXPECT_EQ(g_CurrentWave, nullptr);
    EXPECT_EQ(s.GetBytePosition(), 2000u);
    s.Seek(5000);
    EXPECT_EQ(s.GetBytePosition(), 8000u);
    s.Seek(-1);
    EXPECT_EQ(s.GetBytePosition(), 8000u);

    // Unload stops and forgets.
    s.Seek(0);
    ASSERT_TRUE(s.Play());
    s.Unload();
    EXPECT_EQ(g_CurrentWave, nullptr);
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_FALSE(s.Play());
}

// The audio output lives in a module loaded the first time an output is looked for;
// without it the wave output is the silent clock (sounds still play, unheard) and the
// reason is told once. The module is looked for once a run: the case runs in a program
// of its own. 0 when all went as it should.
namespace {
int PlayWithoutTheSoundModule()
{
    ::setenv("NX_SOUND_OUT", "/nonexistent/nx_soundout.so", 1);
    int argc = 1;
    char name[] = "test_media";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);   // the output is looked for only in a running program
    NXWaveOutUseSilentDevice(false);
    WAVEOUTCAPS caps{};
    bool ok = waveOutGetDevCaps(0, &caps, sizeof caps) == MMSYSERR_NOERROR && std::string(caps.szPname) == "Silent output";
    PCMWAVEFORMAT format = {{WAVE_FORMAT_PCM, 1, 8000, 16000, 2}, 16};
    HWAVEOUT out = nullptr;
    ok = ok && waveOutOpen(&out, 0, &format, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR;
    std::vector<int16_t> samples(800);
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(samples.data());
    header.dwBufferLength = DWORD(samples.size() * 2);
    ok = ok && waveOutPrepareHeader(out, &header, sizeof header) == MMSYSERR_NOERROR &&
         waveOutWrite(out, &header, sizeof header) == MMSYSERR_NOERROR && (header.dwFlags & WHDR_INQUEUE);
    ok = ok && waveOutReset(out) == MMSYSERR_NOERROR && (header.dwFlags & WHDR_DONE);
    ok = ok && waveOutUnprepareHeader(out, &header, sizeof header) == MMSYSERR_NOERROR &&
         waveOutClose(out) == MMSYSERR_NOERROR;
    ok = ok && std::string(NXSoundOutError()).find("/nonexistent/nx_soundout.so") != std::string::npos;
    return ok ? 0 : 1;
}
}  // namespace

TEST(WaveOutputModuleDeathTest, WithoutTheModuleSoundsPlayOnTheSilentClockAndTheReasonIsTold)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(PlayWithoutTheSoundModule()), ::testing::ExitedWithCode(0),
                "sounds play silently: the sound output \\(nx_soundout.so\\) could not be loaded");
}
