#include <cstdio>

int main(int, char**) {
  std::puts("usage: koyomaru --help");
  return 0;
}
