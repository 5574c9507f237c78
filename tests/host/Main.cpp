#include "PluginHost.h"

#include <gtest/gtest.h>

namespace
{
    /** Unloads the module after the last test, as a host does when it quits. */
    struct ModuleLifetime : testing::Environment
    {
        void TearDown() override  { host::PluginModule::unload(); }
    };
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new ModuleLifetime());
    return RUN_ALL_TESTS();
}
