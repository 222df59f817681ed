// Read before every source of the console, game, sites and app layers
// (-include): they reach files, the terminal, signals, processes, the clock,
// the environment and the sound device only through the platform's
// interfaces, so here those calls become compile errors.
// The standard headers the layers use come first, as they may use the system
// headers themselves; after that, including one of the system headers below or
// naming one of their calls fails the build, as does any SDL header or call.
#pragma once
// Quiet about its own declarations, which shadow and poison on purpose; the
// errors it causes are reported where the forbidden name is used.
#pragma GCC system_header

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <source_location>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The include guards of <termios.h>, <signal.h>, <fcntl.h>, <unistd.h>,
// <sys/stat.h>, <poll.h>, <sys/ioctl.h> and the SDL headers: every SDL header
// includes SDL_stdinc.h.
#pragma GCC poison _TERMIOS_H _SIGNAL_H _FCNTL_H _UNISTD_H _SYS_STAT_H _SYS_POLL_H _SYS_IOCTL_H
#pragma GCC poison SDL_h_ SDL_stdinc_h_ SDL_main_h_

// The terminal.
#pragma GCC poison tcgetattr tcsetattr cfmakeraw cfgetispeed cfgetospeed cfsetispeed cfsetospeed
#pragma GCC poison tcflush tcdrain tcflow tcsendbreak tcgetpgrp tcsetpgrp isatty ttyname ioctl

// Signals and processes.
#pragma GCC poison signal sigaction sigprocmask pthread_sigmask sigemptyset sigfillset sigaddset
#pragma GCC poison sigdelset sigismember sigsuspend sigwait raise kill killpg alarm
#pragma GCC poison fork vfork execv execve execvp execl execlp execle waitpid getpid getppid _exit

// Files. close and read stay declared, as the standard library's own headers
// include <unistd.h>: a descriptor can be guessed (0 is the terminal), so a
// call of either, as of anything else of the system's, is refused when the
// layer's archive is checked (check_layer_archive.sh).
#pragma GCC poison openat creat fcntl fstat lstat fstatat fsync fdatasync fchmod chmod fchown
#pragma GCC poison chown ftruncate truncate unlink unlinkat rename renameat lseek pread pwrite
#pragma GCC poison dup dup2 dup3 pipe pipe2 mkstemp mkdtemp mkdir rmdir chdir fchdir getcwd
#pragma GCC poison readlink fopen freopen fdopen tmpfile opendir readdir poll ppoll

// Sleeping and the system clocks.
#pragma GCC poison sleep usleep nanosleep clock_nanosleep clock_gettime gettimeofday
#pragma GCC poison time localtime localtime_r gmtime gmtime_r mktime strftime

// The C library's and the C++ library's own ways to files, processes and the
// environment, and the system calls declared by hand. The include guards are
// those of libstdc++ and of libc++ (the browser build's).
#pragma GCC poison _GLIBCXX_FSTREAM _LIBCPP_FSTREAM ofstream ifstream fstream filebuf
#pragma GCC poison remove write open64 openat64 syscall
#pragma GCC poison system popen getenv secure_getenv setenv putenv

// Inline assembly, which reaches the machine past every check here. The C++
// library's own headers use the spelling __asm (GCC 14's <iostream>), so that
// one stays: what it could do is still refused, a system call or a counter by
// the archive's instruction check, a symbol renamed with it by the symbol list.
#pragma GCC poison asm __asm__

// SDL. A hand-declared SDL call that is not named here is refused when the
// layer's archive is checked: no symbol outside the layers is allowed but a
// few of the C and C++ libraries' (layer_symbols.txt).
#pragma GCC poison SDL_Init SDL_InitSubSystem SDL_Quit SDL_QuitSubSystem SDL_WasInit SDL_GetError
#pragma GCC poison SDL_OpenAudio SDL_CloseAudio SDL_OpenAudioDevice SDL_CloseAudioDevice
#pragma GCC poison SDL_PauseAudioDevice SDL_QueueAudio SDL_ClearQueuedAudio SDL_GetQueuedAudioSize
#pragma GCC poison SDL_LockAudioDevice SDL_UnlockAudioDevice SDL_CreateWindow SDL_DestroyWindow
#pragma GCC poison SDL_CreateRenderer SDL_DestroyRenderer SDL_CreateTexture SDL_RenderPresent
#pragma GCC poison SDL_PollEvent SDL_WaitEvent SDL_WaitEventTimeout SDL_PushEvent SDL_GetTicks
#pragma GCC poison SDL_GetTicks64 SDL_Delay

// Emscripten: its JavaScript glue (which its headers define, so including them
// fails too) and its sleeps.
#pragma GCC poison EM_ASM EM_JS EM_ASYNC_JS emscripten_sleep
#pragma GCC poison emscripten_run_script emscripten_get_now emscripten_set_main_loop

// open and stat are also common member names, which a poisoned name would
// forbid as well; deleted here, only the system calls are refused.
// Emscripten's standard library declares open already, so there only the
// native build refuses these two.
#ifndef __EMSCRIPTEN__
struct stat;
int open(const char* path, int flags, ...) = delete;
int stat(const char* path, struct stat* info) = delete;
#endif
