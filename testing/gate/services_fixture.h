// The fixture of the local gate's service tests: a gate with `Services` behind it and one bare
// `Hall` (a hall that reads the gate's frames one at a time) connected and accepted.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "testing/gate/local_gate.h"

namespace testgate {

template <typename Services, typename Hall>
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gate_.Start());
    hall_ = std::make_unique<Hall>(gate_.port());
    ASSERT_TRUE(hall_->ok());
    ASSERT_TRUE(gate_.WaitForAccepted(1, std::chrono::seconds(5)));
  }

  LocalGate gate_;
  Services services_{gate_};
  std::unique_ptr<Hall> hall_;
};

}  // namespace testgate
