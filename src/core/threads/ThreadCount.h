// How many threads the program's parallel work may use: the machine's
// cores, at most ZEREVUVIV_THREADS when that variable holds a positive
// number (for people who want the machine to themselves).
#pragma once

namespace zerevuviv {

constexpr const char* ThreadsVariable = "ZEREVUVIV_THREADS";

// The cores of the machine (at least 1), capped by ZEREVUVIV_THREADS.
int AvailableThreads();

// `requested` when it is positive, otherwise AvailableThreads().
int ThreadsFor(int requested);

}  // namespace zerevuviv
