// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace melvora {

namespace testsupport {

// The value of a result the test expects to hold one; otherwise a failure naming the error, and
// T{}.
template <class T> T valueOf(Result<T> result)
{
    if (!result) {
        ADD_FAILURE() << "unexpected error: " << result.error().message;
        return T{};
    }
    return std::move(result).value();
}

// The message of a result the test expects to fail.
template <class T> std::string errorOf(const Result<T> &result)
{
    return result ? std::string("no error") : result.error().message;
}

} // namespace testsupport

} // namespace melvora
