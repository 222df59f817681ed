// Signals belong to the platform backend.
#include <csignal>
