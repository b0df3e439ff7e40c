/*
 * Tells whether a print job goes through CUPS, reads the status libcups keeps, and words a refusal
 * for the user in both languages.
 */
#include "print/CupsJobStatus.h"

#include <cups/cups.h>

namespace zerevuviv {

std::optional<TMessage> CupsJobRefusal(const TCupsJobStatus& status, const std::string& printerName) {
  // Below the client errors: successful, informational or redirected.
  if (status.ippStatus < IPP_STATUS_ERROR_BAD_REQUEST) return std::nullopt;
  const char* printer = printerName.c_str();
  // These two cases have a wording of their own and leave out the text from CUPS; other errors
  // fall through to the general messages below.
  switch (status.ippStatus) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return FormatPair("打印机\"%s\"现在不接受打印作业, 没有打印", "The printer \"%s\" is not accepting jobs; nothing was printed",
                        printer);
    case IPP_STATUS_ERROR_NOT_FOUND:
      return FormatPair("找不到打印机\"%s\"", "There is no printer \"%s\"", printer);
    default:
      break;
  }
  // Without a text from CUPS, the general message would end in a bare colon.
  if (status.text.empty())
    return FormatPair("打印机\"%s\"没有接受打印作业", "The printer \"%s\" did not take the job", printer);
  return FormatPair("打印机\"%s\"没有接受打印作业: %s", "The printer \"%s\" did not take the job: %s", printer,
                    status.text.c_str());
}

bool HandsJobsToCups(const QPrinter& printer) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
  // Qt's one native print back end here is CUPS's; without it a QPrinter
  // only writes PDF files.
  return printer.outputFormat() == QPrinter::NativeFormat && printer.outputFileName().isEmpty() &&
         !printer.printerName().isEmpty();
#else
  (void)printer;
  // On other systems no job counts as handed to CUPS, whatever the printer.
  return false;
#endif
}

TCupsJobStatus LastCupsStatus() {
  const char* text = cupsLastErrorString();
  // A std::string must not be built from a null pointer, so a missing text becomes an empty one,
  // which CupsJobRefusal() handles.
  return TCupsJobStatus{int(cupsLastError()), text ? text : ""};
}

}  // namespace zerevuviv
