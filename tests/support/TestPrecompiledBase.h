// What nearly every test file includes: the test framework and the standard
// library. Precompiled once and shared by the test programs in batched
// builds (tests/CMakeLists.txt); a file still includes what it uses.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>
