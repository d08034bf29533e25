// How a retried timed task judges one try.
#pragma once

#include "ormel-rt/base.h"
#include "ormel-rt/error.h"

namespace ormel {

enum class RetryVerdict : u8 { GiveUp = 0, Done = 1, TryAgain = 2 };

// Done on success; TryAgain while the model is still streaming and the window
// has not passed since the first try; GiveUp otherwise, with one log line.
RetryVerdict retry_verdict(const Status& result, u64 now, u64 first_try, u64 window);

} // namespace ormel
