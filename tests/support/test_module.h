// The table of the tests' own loadable module (test_module.cpp), as a module of the
// program hands out its functions: its version first.
#pragma once

struct NXTestModuleTable {
    int version;
    int (*answer)();
};

constexpr int kNXTestModuleVersion = 3;
