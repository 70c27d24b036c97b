#pragma once

#include "engine/RandomSource.h"

#include <cstdint>
#include <deque>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

// A random source that hands out the values a test scripted, in order, and remembers every bound it
// was asked for. Running out of values, or being given a value the bound does not allow, fails the
// test: either means the code drew more often, or differently, than the test expects.
class ScriptedRandom final : public RandomSource
{
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<std::uint32_t> values) : values_(values) {}

    void push(std::uint32_t value) { values_.push_back(value); }
    void push(std::uint32_t value, std::size_t count)
    {
        values_.insert(values_.end(), count, value);
    }
    std::size_t remaining() const { return values_.size(); }
    const std::vector<std::uint32_t> &bounds() const { return bounds_; }

    std::uint32_t below(std::uint32_t bound) override
    {
        bounds_.push_back(bound);
        if (values_.empty()) {
            ADD_FAILURE() << "unscripted draw with bound " << bound;
            return 0;
        }
        const std::uint32_t value = values_.front();
        values_.pop_front();
        EXPECT_LT(value, bound) << "scripted value out of range";
        return value < bound ? value : 0;
    }

private:
    std::deque<std::uint32_t> values_;
    std::vector<std::uint32_t> bounds_;
};
