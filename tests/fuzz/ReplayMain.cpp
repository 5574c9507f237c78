// Replays fuzz inputs through a target's LLVMFuzzerTestOneInput without libFuzzer, so that
// the committed corpora run as ordinary regression tests with any compiler.
//
// Usage: <target> <file or folder>...   Folders are read recursively, files in name order.
// Fails when no input was found, so a wrong corpus path cannot pass silently.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv) __attribute__ ((weak));

namespace fs = std::filesystem;

int main (int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize (&argc, &argv);

    std::vector<fs::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const fs::path path (argv[i]);

        if (fs::is_directory (path))
        {
            for (const auto& entry : fs::recursive_directory_iterator (path))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else if (fs::is_regular_file (path))
        {
            inputs.push_back (path);
        }
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }

    std::sort (inputs.begin(), inputs.end());

    if (inputs.empty())
    {
        std::fprintf (stderr, "no inputs to replay\n");
        return 2;
    }

    for (const auto& path : inputs)
    {
        std::ifstream stream (path, std::ios::binary);
        const std::vector<char> bytes { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };

        std::fprintf (stderr, "replaying %s (%zu bytes)\n", path.filename().string().c_str(), bytes.size());
        // A copy of exactly the input's size, so reads past the end are caught by ASan.
        std::vector<uint8_t> data (bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput (data.empty() ? nullptr : data.data(), data.size());
    }

    std::printf ("replayed %zu inputs\n", inputs.size());
    return 0;
}
