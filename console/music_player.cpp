// Placeholder until the music player lands: plays nothing.
#include "console/music_player.h"

#include "console/console.h"

namespace console {

MusicPlayer::MusicPlayer(Console& console) : console_(console) {}
void MusicPlayer::playMusic(std::string_view) {}
bool MusicPlayer::isPlaying() { return false; }
void MusicPlayer::waitUntilIdle() {}
void MusicPlayer::stop() { console_.platform.tone.stop(); }

}  // namespace console
