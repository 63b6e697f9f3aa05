// Precompiled for the test binaries that make windows: the widget header and GoogleTest.
#pragma once

#include "widgets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
