// Precompiled for the test binaries without widgets: the core header and GoogleTest.
#pragma once

#include "core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
