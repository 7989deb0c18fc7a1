#pragma once
#include <ctime>

class TxDateTime {
 public:
  // The local calendar time now.
  static std::tm LocalNow();
};
