/*
 * Checks that a named lock counts as existing for as long as some holder, in this process or
 * another, keeps it open. Each test draws a random name, so that other runs do not disturb it, and
 * reads AlreadyExisted on a newly opened handle to learn whether an earlier one is still held.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "platform/shell.h"

namespace platform::shell {
namespace {

std::string UniqueName() {
  return "LockTest" + std::to_string(std::random_device{}()) + "-" + std::to_string(getpid());
}

TEST(NamedLockTest, ExistsWhileSomeHolderKeepsItOpen) {
  std::string name = UniqueName();
  auto first = NamedLock::Open(name);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->AlreadyExisted());
  auto second = NamedLock::Open(name);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->AlreadyExisted());
  EXPECT_FALSE(NamedLock::Open(name + "x")->AlreadyExisted()) << "names are kept apart";
  first.reset();
  EXPECT_TRUE(NamedLock::Open(name)->AlreadyExisted()) << "the second holder still has it";
  second.reset();
  // The unnamed handles above closed at the end of their own statements, so second was the last
  // holder.
  EXPECT_FALSE(NamedLock::Open(name)->AlreadyExisted()) << "the last holder closed it";
}

TEST(NamedLockTest, AnotherProcessSeesTheLockUntilItEnds) {
  std::string name = UniqueName();
  int toChild[2];
  int toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = NamedLock::Open(name);
    char c = lock && !lock->AlreadyExisted() ? 'y' : 'n';
    (void)!write(toParent[1], &c, 1);
    (void)!read(toChild[0], &c, 1);  // hold it until told to end
    // _exit runs no destructors, so the lock is given up by the process ending, not by its handle.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(toParent[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  EXPECT_TRUE(NamedLock::Open(name)->AlreadyExisted());
  (void)!write(toChild[1], &c, 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_FALSE(NamedLock::Open(name)->AlreadyExisted()) << "an ended process holds nothing";
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(fd);
}

}  // namespace
}  // namespace platform::shell
