#include "xlog/log.h"

int main() {
  xlog::init_from_env();
  return 0;
}
