// A loadable module that leaves a job running, as the plug-in leaves a file analysis that cannot
// stop at once: the job's thread runs the module's own code until it is told to end.

#include <atomic>
#include <chrono>
#include <thread>

/** Starts the job. It sets the state to 1 once it runs, waits in the module's code while the
    state stays 1, and sets it to 3 when it has been told to end (any other value). */
extern "C" __attribute__ ((visibility ("default"))) void breltProbeStartJob (std::atomic<int>* state)
{
    std::thread ([state]
                 {
                     state->store (1);

                     while (state->load() == 1)
                         std::this_thread::sleep_for (std::chrono::milliseconds (1));

                     state->store (3);
                 }).detach();
}
