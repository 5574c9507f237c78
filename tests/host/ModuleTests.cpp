// The module file as the system's dynamic loader sees it: what it exports, and that
// a host's last dlclose really removes it, so the next load starts afresh.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using namespace host;

namespace
{
    /** The names of the symbols that the module's dynamic symbol table defines
        (what `nm -D --defined-only` lists). Empty when the file is no 64-bit ELF. */
    std::set<std::string> definedDynamicSymbols (const std::filesystem::path& path)
    {
        std::ifstream file (path, std::ios::binary);
        const std::string bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
        std::set<std::string> names;

        const auto fits = [&] (uint64_t offset, uint64_t size) { return offset <= bytes.size() && size <= bytes.size() - offset; };

        Elf64_Ehdr header {};
        if (! fits (0, sizeof (header)))
            return names;

        std::memcpy (&header, bytes.data(), sizeof (header));
        if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
             || header.e_shentsize != sizeof (Elf64_Shdr) || ! fits (header.e_shoff, uint64_t (header.e_shnum) * sizeof (Elf64_Shdr)))
            return names;

        const auto section = [&] (size_t index)
        {
            Elf64_Shdr s {};
            std::memcpy (&s, bytes.data() + header.e_shoff + index * sizeof (Elf64_Shdr), sizeof (s));
            return s;
        };

        for (size_t i = 0; i < header.e_shnum; ++i)
        {
            const auto symbols = section (i);
            if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum || ! fits (symbols.sh_offset, symbols.sh_size))
                continue;

            const auto strings = section (symbols.sh_link);
            if (! fits (strings.sh_offset, strings.sh_size))
                continue;

            // Entry 0 is the null symbol.
            for (uint64_t offset = sizeof (Elf64_Sym); offset + sizeof (Elf64_Sym) <= symbols.sh_size; offset += sizeof (Elf64_Sym))
            {
                Elf64_Sym symbol {};
                std::memcpy (&symbol, bytes.data() + symbols.sh_offset + offset, sizeof (symbol));

                if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= strings.sh_size)
                    continue;

                const char* name = bytes.data() + strings.sh_offset + symbol.st_name;
                names.insert (std::string (name, strnlen (name, strings.sh_size - symbol.st_name)));
            }
        }

        return names;
    }

    /** Whether any part of the module file is mapped into this process. */
    bool isMapped()
    {
        const auto module = std::filesystem::canonical (PluginModule::binaryPath()).string();
        std::ifstream maps ("/proc/self/maps");

        for (std::string line; std::getline (maps, line);)
            if (line.size() >= module.size() && line.compare (line.size() - module.size(), module.size(), module) == 0)
                return true;

        return false;
    }
}

//==============================================================================
TEST (Module, ExportsOnlyTheThreeEntryPoints)
{
    const auto exported = definedDynamicSymbols (PluginModule::binaryPath());
    EXPECT_EQ (exported, (std::set<std::string> { "GetPluginFactory", "ModuleEntry", "ModuleExit" }));
}

TEST (Module, LeavesTheProcessAtEachUnloadAndWorksAfterTheNextLoad)
{
    PluginModule::unload();
    ASSERT_FALSE (isMapped()) << "still mapped before the first round";

    for (uint32 round = 0; round < 4; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));

        {
            // dlopen, ModuleEntry, GetPluginFactory, then one instance as a host builds it.
            auto& module = PluginModule::get();
            EXPECT_TRUE (isMapped());
            EXPECT_EQ (module.factory()->countClasses(), 3);

            PluginInstance instance;
            ASSERT_EQ (instance.setup (48000.0, 512), kResultTrue);
            ASSERT_EQ (instance.activate(), kResultOk);

            for (const int samples : { 512, 1, 300 })
            {
                auto block = testSignal (2, samples, round * 3 + static_cast<uint32> (samples));
                const auto input = block;
                auto out = silence (2, samples);
                ASSERT_EQ (instance.process (block, out), kResultTrue);
                EXPECT_EQ (bitDifference (out, input), "") << samples << " samples";
            }
        }

        // The instance and the factory released, ModuleExit, dlclose.
        PluginModule::unload();
        EXPECT_FALSE (isMapped()) << "the module stayed in the address space after dlclose";
    }
}
