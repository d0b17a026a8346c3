/*
 * Builds an ffmpeg command line from the extension of the name, runs it and waits for it, and
 * returns the written path, or empty when ffmpeg fails.
 */
#include "platform/media/testing/test_videos.h"

#include <QProcess>
#include <QStringList>

#include <filesystem>

namespace qb::testing {

std::string makeTestMedia(const std::string& folder, const std::string& name, int seconds, int width, int height) {
    const std::string path = folder + "/" + name;
    const std::string ext = std::filesystem::path(name).extension().string();
    // ".mp3" leaves out the picture source and its pixel format, and ".h264" leaves out the sine
    // source and encodes with libx264 instead.
    const bool soundOnly = ext == ".mp3";
    const bool rawVideo = ext == ".h264";
    QStringList args{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
    if (!soundOnly)
        args << "-f"
             << "lavfi"
             << "-i" << QString("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds);
    if (!rawVideo)
        args << "-f"
             << "lavfi"
             << "-i" << QString("sine=frequency=440:duration=%1").arg(seconds);
    if (rawVideo)
        args << "-c:v"
             << "libx264"
             << "-preset"
             << "ultrafast";
    if (!soundOnly)
        args << "-pix_fmt"
             << "yuv420p";
    args << "-shortest" << QString::fromStdString(path);
    QProcess ff;
    ff.start("ffmpeg", args);
    // Empty when ffmpeg takes more than 60 s, crashes or exits with a non-zero code, so callers
    // must test the result for empty.
    if (!ff.waitForFinished(60000) || ff.exitStatus() != QProcess::NormalExit || ff.exitCode() != 0) return {};
    return path;
}

}  // namespace qb::testing
