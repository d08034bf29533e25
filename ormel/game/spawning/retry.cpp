/*
 * Turns the result of one try into a verdict, keeping no state of its own, so the caller must
 * remember when the first try was made.
 */
#include "ormel/game/spawning/retry.h"

#include "ormel-rt/host/log.h"

namespace ormel {

RetryVerdict retry_verdict(const Status& result, u64 now, u64 first_try, u64 window) {
    if (result.is_ok())
        return RetryVerdict::Done;
    const Error& error = result.error();
    if (error.kind() == ErrorKind::ModelStreaming) {
        // A clock behind first_try counts as no wait. With a window of 5000, a wait of 4999 tries
        // again and 5000 gives up.
        const u64 waited = now > first_try ? now - first_try : 0;
        if (waited < window)
            return RetryVerdict::TryAgain;
        log_fmt("{} failed: {}", "timer", Error::model_not_loaded().display());
        return RetryVerdict::GiveUp;
    }
    log_fmt("{} failed: {}", "timer", error.display());
    return RetryVerdict::GiveUp;
}

} // namespace ormel
