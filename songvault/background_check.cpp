// The engine's background check of every page of the store.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "filekit/log.h"
#include "songvault/engine_state.h"

bool SVTENG_CSongvault::StartBackgroundCheck(std::int64_t maxAgeSeconds, std::int64_t firstSeconds,
                                             std::int64_t recheckSeconds) {
    std::lock_guard guard(impl_->checkLock);
    if (impl_->checkThread.joinable()) return false;
    impl_->checkStop = false;
    try {
        impl_->checkThread = std::thread([this, maxAgeSeconds, firstSeconds, recheckSeconds] {
            // Reading the whole file gives way to everything else the
            // machine does.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
            // True when stopped meanwhile.
            auto rest = [this](std::int64_t seconds) {
                std::unique_lock waiting(impl_->checkLock);
                return impl_->checkWake.wait_for(waiting, std::chrono::seconds(seconds),
                                                 [this] { return impl_->checkStop.load(); });
            };
            if (rest(firstSeconds)) return;
            do {
                if (!CheckWholeStore(maxAgeSeconds, &impl_->checkStop) && !impl_->checkStop)
                    Log("SVTENG_CSongvault::StartBackgroundCheck - The library did not pass its check");
            } while (!rest(recheckSeconds));
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void SVTENG_CSongvault::StopBackgroundCheck() {
    std::thread thread;
    {
        std::lock_guard guard(impl_->checkLock);
        impl_->checkStop = true;
        thread = std::move(impl_->checkThread);
    }
    impl_->checkWake.notify_all();
    // Joined outside the lock: the thread takes it on its way out.
    if (thread.joinable()) thread.join();
}
