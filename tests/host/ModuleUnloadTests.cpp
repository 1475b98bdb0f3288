// A host may unload the plug-in's module while a file analysis it let go of still runs the
// module's code. The module is linked to stay mapped; these tests show that the built plug-in is,
// and that the link option is what keeps a module with a running job from crashing its host.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <elf.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace
{
/** The DT_FLAGS_1 entry of a 64-bit ELF file's dynamic section; 0 when it has none. Fails the test
    when the file is not such a file. Reads only the headers and the dynamic section. */
Elf64_Xword readFlags1 (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    const auto readAt = [&in] (std::uint64_t offset, auto& value)
    {
        in.seekg ((std::streamoff) offset);
        return (bool) in.read (reinterpret_cast<char*> (&value), sizeof (value));
    };

    Elf64_Ehdr header {};
    const auto isElf64 = readAt (0, header) && std::memcmp (header.e_ident, ELFMAG, SELFMAG) == 0
                      && header.e_ident[EI_CLASS] == ELFCLASS64;
    EXPECT_TRUE (isElf64) << path;

    for (int i = 0; isElf64 && i < header.e_phnum; ++i)
    {
        Elf64_Phdr segment {};

        if (! readAt (header.e_phoff + (std::uint64_t) i * header.e_phentsize, segment))
            break;

        if (segment.p_type != PT_DYNAMIC)
            continue;

        for (std::uint64_t at = 0; at + sizeof (Elf64_Dyn) <= segment.p_filesz; at += sizeof (Elf64_Dyn))
        {
            Elf64_Dyn entry {};

            if (! readAt (segment.p_offset + at, entry) || entry.d_tag == DT_NULL)
                break;

            if (entry.d_tag == DT_FLAGS_1)
                return entry.d_un.d_val;
        }
    }

    return 0;
}

bool isLoaded (const char* path)
{
    auto* handle = dlopen (path, RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    dlclose (handle);
    return true;
}

/** Waits for the job's thread, which a loaded machine may leave unscheduled for a long while. */
bool waitFor (const std::atomic<int>& state, int value)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

    while (state.load() != value && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    return state.load() == value;
}

/** Loads the probe, starts its job and closes the probe while the job waits in its code. */
void closeWhileAJobRuns (const char* path, std::atomic<int>& state)
{
    auto* handle = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();

    auto* start = reinterpret_cast<void (*) (std::atomic<int>*)> (dlsym (handle, "breltProbeStartJob"));
    ASSERT_NE (start, nullptr) << dlerror();

    start (&state);
    ASSERT_TRUE (waitFor (state, 1));
    ASSERT_EQ (dlclose (handle), 0) << dlerror();
}
} // namespace

TEST (ModuleUnload, ThePluginModuleIsMarkedNeverToBeUnmapped)
{
    // The plug-in's constructors leave it mapped today anyway (symbols glibc will not unload):
    // that is an accident of what it holds, which the mark makes a promise.
    struct Case { const char* path; bool marked; };
    const Case cases[] { { BRELT_VST3_BINARY, true }, { BRELT_UNLOAD_PROBE_KEPT, true }, { BRELT_UNLOAD_PROBE_PLAIN, false } };

    for (const auto& c : cases)
        EXPECT_EQ ((readFlags1 (c.path) & DF_1_NODELETE) != 0, c.marked) << c.path;
}

TEST (ModuleUnload, AModuleLinkedToStayLoadedKeepsItsJobRunningAfterItsClose)
{
    std::atomic<int> state { 0 };
    closeWhileAJobRuns (BRELT_UNLOAD_PROBE_KEPT, state);

    EXPECT_TRUE (isLoaded (BRELT_UNLOAD_PROBE_KEPT));

    state = 2;
    EXPECT_TRUE (waitFor (state, 3));
}

TEST (ModuleUnloadDeathTest, AModuleLinkedPlainlyGoesAtItsCloseAndItsJobCrashesTheHost)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            std::atomic<int> state { 0 };
            closeWhileAJobRuns (BRELT_UNLOAD_PROBE_PLAIN, state);

            if (isLoaded (BRELT_UNLOAD_PROBE_PLAIN))
                std::_Exit (0);

            // The job returns into code that is gone within a millisecond of being scheduled: the
            // process ends long before this does, however loaded the machine.
            std::this_thread::sleep_for (std::chrono::seconds (60));
            std::_Exit (0);
        },
        [] (int status) { return ! (WIFEXITED (status) && WEXITSTATUS (status) == 0); },
        "");
}
