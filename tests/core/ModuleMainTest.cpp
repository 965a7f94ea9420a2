#include "core/ModuleMain.h"

#include <gtest/gtest.h>

TEST(ModuleMain, Builds) { SUCCEED(); }
