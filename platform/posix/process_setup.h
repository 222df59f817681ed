// What the program sets up for itself before anything else, and the one-line
// report of a fault: a crash anywhere (on any thread, in a library, in the
// loader on a damaged library, on a stack that has overflowed) ends with a
// line on standard error saying what happened, after the terminal guard, when
// one holds the terminal, has given the terminal back.
#pragma once

#include <string>

namespace platform::posix {

// First thing in main: the standard descriptors that are closed are opened
// on /dev/null, so that no pipe or file of the program's takes their place
// (a library's message to standard error would land in it); SIGXFSZ is
// ignored, so that a write past the file-size limit fails as a full disk
// does; the main thread gets an alternate signal stack; and the fault signals
// get the report.
void prepareProcess();

// dlopen, noted for the fault report: a library that is cut short or
// damaged faults in the loader itself, and the report then names what was
// being loaded and the file that faulted. A file named by its path is first
// checked to hold every segment it loads, and refused with the reason when
// it is cut short. Null with error set when the library cannot be loaded.
void* openLibrary(const char* file, int flags, std::string& error);

}  // namespace platform::posix
