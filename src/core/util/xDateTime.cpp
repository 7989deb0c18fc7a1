#include "core/util/xDateTime.h"

std::tm TxDateTime::LocalNow() {
  const std::time_t Now = std::time(nullptr);
  std::tm Local{};
#ifdef _WIN32
  localtime_s(&Local, &Now);
#else
  localtime_r(&Now, &Local);
#endif
  return Local;
}
