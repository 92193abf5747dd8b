/*
 * Plays a file's pictures, and its sound, through a kgiMediaPipeline, drawing into the current
 * media window when there is one. load() detaches the old renderer, opens the file with video and
 * refuses a file without a video stream. seek() reattaches the renderer to the window and leaves
 * the track paused at the new time. The window lets go of this track's renderer on each load and
 * on destruction.
 */
#include "kgiMovieTrack.h"

#include "kgiMediaLog.h"
#include "kgiMediaPath.h"
#include "kgiMediaWindowImpl.h"

namespace kgi {

namespace {
const char* const MOVIE_ERROR = "Movie Error: ";
} // namespace

kgiMovieTrack::~kgiMovieTrack()
{
    leaveWindow();
}

void kgiMovieTrack::leaveWindow()
{
    if (kgiMediaWindowImpl* w = kgiMediaWindowImpl::current())
        w->detachRenderer(pipeline.videoRenderer());
}

void kgiMovieTrack::refreshWindow()
{
    kgiMediaWindowImpl* w = kgiMediaWindowImpl::current();
    if (!w || !pipeline.videoRenderer())
        return;
    w->attachRenderer(pipeline.videoRenderer(), pipeline.videoWidth(), pipeline.videoHeight());
    w->setTitleName(getFileName());
}

bool kgiMovieTrack::play(float ms)
{
    // A stream that cannot seek always starts from its beginning.
    if (pipeline.isOpen() && !pipeline.canSeek() && !(paused && ms == pausedMs))
        ms = 0.0f;
    return playFrom(ms, MOVIE_ERROR);
}

bool kgiMovieTrack::seek(float ms)
{
    if (!pipeline.isOpen())
        return false;
    refreshWindow();
    // Pausing first keeps the sought picture standing as a still.
    if (!paused) {
        paused = true;
        pipeline.pause();
    }
    if (!pipeline.canSeek())
        ms = 0.0f;
    if (!pipeline.seekTo(ms)) {
        kgiMediaLog(std::string(MOVIE_ERROR) + "Could not seek to " + std::to_string(ms) + " ms");
        return false;
    }
    // Kept so that a later play(ms) at this time counts as resuming.
    pausedMs = ms;
    return true;
}

bool kgiMovieTrack::stop()
{
    if (!pipeline.isOpen())
        return false;
    // Clearing paused makes a later play at the old time start over, unlike the sound track.
    paused = false;
    return pipeline.pause();
}

bool kgiMovieTrack::load(const std::string& path)
{
    if (kgiIsSoundFileName(path))
        return false;
    // The attached renderer belongs to the pipeline about to be replaced.
    leaveWindow();
    reset(path);
    kgiMediaWindowImpl* w = kgiMediaWindowImpl::current();
    std::string error;
    bool ok = pipeline.open(path, true, w ? w->nativeHandle() : 0, &error);
    if (ok && pipeline.videoStreams() == 0) {
        error = "no video stream";
        pipeline.close();
        ok = false;
    }
    if (!ok) {
        kgiMediaLog("Movie Load Error: path = " + path + ": " + error);
        return false;
    }
    if (pipeline.audioStreams() == 0)
        kgiMediaLog(std::string(MOVIE_ERROR) + "サウンド出力が見つかりません。");
    // The pictures play without a sound device; only the sound is lost.
    else if (!pipeline.soundReachesOutput())
        kgiMediaLog(std::string(MOVIE_ERROR) + "no sound device could be opened; the movie plays without sound");
    // The new pipeline does not keep the stored volume, so it is applied again.
    setVolume(volume);
    return true;
}

} // namespace kgi
