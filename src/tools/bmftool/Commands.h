// The two commands of bmftool. Each reports its problems on standard error
// in the chosen language and returns the exit status: 0 done, 1 failed
// (nothing written).
#pragma once

#include "BmftoolArguments.h"

namespace zerevuviv {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int RunPictureCommand(const TPictureRequest& request, bool chinese);
int RunPackCommand(const TPackRequest& request, bool chinese);

// "bmftool: " and the message on standard error.
void Complain(const TMessage& message, bool chinese);

}  // namespace zerevuviv
