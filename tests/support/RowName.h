#pragma once

#include <gtest/gtest.h>
#include <string>

// Names each row of a parameterised test after the row's own `name` field, so that a failing row
// reads as what it checks rather than as a number.
struct RowName
{
    template <typename Row>
    std::string operator()(const testing::TestParamInfo<Row> &row) const
    {
        return row.param.name;
    }
};
