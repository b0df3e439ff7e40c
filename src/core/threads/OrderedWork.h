// Work shared out over several threads whose results are taken in order on
// the calling thread, where the messages and questions belong.
//
//   RunOrdered(count, threads, prepare, finish);
//
// prepare(item, worker) runs once for every item 0 .. count - 1 on one of
// `threads` threads: the calling thread (worker 0) or one of the threads
// started for the run (workers 1 .. threads - 1), each taking the next item
// not yet taken. finish(item) runs on the calling thread in item order, each
// after that item's prepare has returned; it may show messages, ask and throw.
// prepare must not throw.
//
// When finish throws, no further item is started, the items in flight
// complete, and the exception leaves RunOrdered once every started thread
// has ended: nothing prepares after RunOrdered has left. So finish must not
// itself free what prepare reads (close the document): it throws, and the
// caller frees after RunOrdered. With one thread the
// calling thread alternates: prepare(0), finish(0), prepare(1), finish(1) ...
#pragma once

#include <cstddef>
#include <functional>

namespace zerevuviv {

using TPrepareItem = std::function<void(std::size_t item, int worker)>;
using TFinishItem = std::function<void(std::size_t item)>;

void RunOrdered(std::size_t count, int threads, const TPrepareItem& prepare, const TFinishItem& finish);

}  // namespace zerevuviv
