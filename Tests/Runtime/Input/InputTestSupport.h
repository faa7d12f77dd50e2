#pragma once
// The input tests' world: an input manager made from code in slot 1 for the life of the fixture, and the
// stored-byte helpers.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class InputManager;

class InputManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    InputManager& Input() { return *m_Input; }

    InputManager* m_Input = nullptr;
};

// Bytes from input_manager_bytes.py for the variant.
std::vector<uint8_t> InputScriptBytes(const std::string& variant);
