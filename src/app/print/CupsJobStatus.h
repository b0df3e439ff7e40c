// What CUPS said about the last job the printer handed it. Qt gives a job to
// CUPS inside QPainter::end() and drops the answer, so a queue that refuses
// jobs (cupsreject) would look like a job printed; the answer is read back
// here, from libcups, right after the painter has ended.
#pragma once

#include <optional>
#include <string>

#include <QPrinter>

#include "messages/Message.h"

namespace zerevuviv {

// An IPP status code (ipp_status_t) and the text CUPS gave with it.
struct TCupsJobStatus {
  int ippStatus = 0;
  std::string text;
};

// The message for a job that CUPS did not take, naming the printer; none
// when the status is one of success.
std::optional<TMessage> CupsJobRefusal(const TCupsJobStatus& status, const std::string& printerName);

// Whether ending the painter on `printer` hands a job to CUPS: a native
// printer of Qt's CUPS back end, not writing into a file.
bool HandsJobsToCups(const QPrinter& printer);

// The status of this thread's last request to CUPS.
TCupsJobStatus LastCupsStatus();

}  // namespace zerevuviv
