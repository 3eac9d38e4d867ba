#include "base/error.hpp"
#include "base/json.hpp"

#include <gtest/gtest.h>

TEST(UserError, CarriesTheSentenceVerbatim) {
  try {
    throw pf::UserError("Quantity must be a whole number");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Quantity must be a whole number");
  }
}

TEST(Json, KeepsMemberOrder) {
  pf::Json j;
  j["z"] = 1;
  j["a"] = 2;
  EXPECT_EQ(j.dump(), R"({"z":1,"a":2})");
}
