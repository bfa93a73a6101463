/*
 * Fills the frame's and command language's service tables with the players' functions, so that
 * their callers reach the players through function pointers. CommentaryWave adapts a WaveSound to
 * the CommentarySound interface by passing the calls on to its member.
 */
#include "document/cmdtargets.h"
#include "document/frameservices.h"
#include "media/players/aboutdlg.h"
#include "media/players/movieplayer.h"
#include "media/players/players.h"
#include "media/players/presentation.h"
#include "mediaobjects/wavesound.h"

namespace {

// The tour commentary of the command language's WAVE target, played as a wave sound.
class CommentaryWave : public CommentarySound {
public:
    ~CommentaryWave() override { m_sound.Unload(); }
    int IsPlaying() override { return m_sound.IsPlaying(); }
    void Stop() override { m_sound.Stop(); }
    void Unload() override { m_sound.Unload(); }
    void SetPath(const char* path) override
    {
        // The path goes to both, as the base class has its own SetPath and the member needs the
        // path for Load.
        CommentarySound::SetPath(path);
        m_sound.SetPath(path);
    }
    // Turns the media status code into 1 for success and 0 for failure.
    int Load() override { return m_sound.Load() == kMediaOk; }
    void Play() override { m_sound.Play(); }

private:
    WaveSound m_sound;   // held for the target's life, never released
};

// Each call makes a new object, and the caller gets the pointer.
CommentarySound* NewCommentaryWave() { return new CommentaryWave; }
void InitCommentaryOutput() { InitWaveOutput(); }
void EndCommentaryOutput() { TermWaveOutput(); }

}  // namespace

void InstallPlayers()
{
    RegisterFrameDialog("About", RunAboutDialog);
    g_FrameServices.openMovieOrTour = OpenMovieOrTour;
    g_FrameServices.createLecturePlayer = CreateLecturePlayer;
    g_FrameServices.startUpLogo = RunLogoScreen;
    g_FrameServices.startUpScreen = RunStartScreen;
    g_CommandServices.createWaveSound = NewCommentaryWave;
    g_CommandServices.initWaveOutput = InitCommentaryOutput;
    g_CommandServices.endWaveOutput = EndCommentaryOutput;
}
