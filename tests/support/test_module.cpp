// A module the platform tests load through the program's module loader.
#include "tests/support/test_module.h"

namespace {
int Answer()
{
    return 42;
}
const NXTestModuleTable table = {kNXTestModuleVersion, Answer};
}  // namespace

extern "C" __attribute__((visibility("default"))) const NXTestModuleTable* nx_test_module_table()
{
    return &table;
}
