// The processor time the audio player takes to play a file, and while it is
// paused: bench/audio_cpu_bench.sh compares it with ffmpeg decoding the same
// file.
//
//   audio_cpu FILE [PAUSE_SECONDS]
//
// Plays FILE to its end through SDL's device (SDL_AUDIODRIVER=disk captures
// it) and prints the user+system seconds the whole process used meanwhile;
// with PAUSE_SECONDS, then plays it again, pauses it that long and prints the
// processor time of the pause.

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/audio/cascade_audio_player.h"
#include "platform/core/cascade_file.h"

namespace {

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

class WaitingClient : public CascadeAudioPlayer::Client {
  public:
    void OnAudioPlaybackBegin(unsigned long id) override { Set(&d_begun, id); }
    void OnAudioPlaybackEnd(unsigned long id, CascadeAudioPlayer::PlaybackResult result) override {
        d_result = result;
        Set(&d_ended, id);
    }
    void WaitForBegin(unsigned long id) { Wait(&d_begun, id); }
    CascadeAudioPlayer::PlaybackResult WaitForEnd(unsigned long id) {
        Wait(&d_ended, id);
        return d_result;
    }

  private:
    void Set(unsigned long* field, unsigned long id) {
        std::lock_guard<std::mutex> lock(d_mutex);
        *field = id;
        d_changed.notify_all();
    }
    void Wait(unsigned long* field, unsigned long id) {
        std::unique_lock<std::mutex> lock(d_mutex);
        d_changed.wait(lock, [&] { return *field >= id; });
    }

    std::mutex d_mutex;
    std::condition_variable d_changed;
    unsigned long d_begun = 0;
    unsigned long d_ended = 0;
    CascadeAudioPlayer::PlaybackResult d_result = CascadeAudioPlayer::PLAYBACK_OK;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s FILE [PAUSE_SECONDS]\n", argv[0]);
        return 2;
    }
    WaitingClient client;
    CascadeAudioPlayer player;
    if (!player.Open(&client)) return 1;
    CascadeFileStream stream;
    if (!stream.Open(argv[1])) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    double cpu_before = ProcessorSeconds();
    auto wall_before = std::chrono::steady_clock::now();
    player.QueueStream(&stream, "", 0);
    CascadeAudioPlayer::PlaybackResult result = client.WaitForEnd(1);
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    printf("play: %s, %.3f s processor in %.3f s\n",
           CascadeAudioPlayer::PlaybackResultToString(result), ProcessorSeconds() - cpu_before,
           wall);
    if (argc > 2) {
        int pause_seconds = atoi(argv[2]);
        stream.Seek(0);
        player.QueueStream(&stream, "", 0);
        client.WaitForBegin(2);
        player.Pause();
        double paused_before = ProcessorSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(pause_seconds));
        printf("pause: %.3f s processor in %d s\n", ProcessorSeconds() - paused_before,
               pause_seconds);
        player.Stop();
    }
    player.Close();
    return result == CascadeAudioPlayer::PLAYBACK_OK ? 0 : 1;
}
