#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "VK_MISC.h"
#include "vk_test.h"

namespace {

using vktest::cp866;

TEST(Messages, SwitchesFilterDebugAndLog) {
  vktest::TempDir dir;
  vktest::MessageRecorder rec;
  VKSetDebugMessageShow(0);
  VKSetLogMessageStore(0);
  EXPECT_EQ(SystemMessage(0, "X", 1, 0, "debug"), 0);
  EXPECT_EQ(SystemMessage(1, "X", 1, 0, "log"), 0);
  EXPECT_TRUE(rec.messages.empty());
  VKSetDebugMessageShow(7);  // any non-zero value is on
  VKSetLogMessageStore(1);
  SystemMessage(0, "X", 1, 0, "debug");
  SystemMessage(1, "X", 2, 0, "log");
  VKSetDebugMessageShow(0);
  VKSetLogMessageStore(0);
  ASSERT_EQ(rec.messages.size(), 2u);
  EXPECT_EQ(rec.messages[0].kind, 0);
  EXPECT_EQ(rec.messages[1].text, "File \"X\" String 2\nlog");
}

TEST(Messages, ComposedTextIsSourceLineThenFilledFormat) {
  vktest::MessageRecorder rec;
  SystemMessage(2, "VK_STOR", 45, 0, cp866("Hевозможно откpыть файл %s").c_str(), "a.dat");
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].kind, 2);
  EXPECT_EQ(rec.messages[0].code, 0);
  EXPECT_EQ(rec.messages[0].text, "File \"VK_STOR\" String 45\n" + cp866("Hевозможно откpыть файл a.dat"));
}

TEST(Messages, LongTextIsCutTo1023Bytes) {
  vktest::MessageRecorder rec;
  std::string big(5000, 'x');
  SystemMessage(2, "SRC", 7, 0, "%s%s", big.c_str(), big.c_str());
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].text.size(), 1023u);
  EXPECT_EQ(rec.messages[0].text.substr(0, 20), "File \"SRC\" String 7\n");
}

TEST(Messages, SetHandlerAnswersPreviousAndNullRestoresDefault) {
  auto custom = [](unsigned char, unsigned short, char*) { return 42; };
  VK_MESSAGE_HANDLER before = SetSystemMessageHandler(custom);
  EXPECT_EQ(before, &__Vk_default);
  EXPECT_EQ(SystemMessage(2, "S", 1, 0, "x"), 42);
  EXPECT_EQ(SetSystemMessageHandler(nullptr), static_cast<VK_MESSAGE_HANDLER>(custom));
  EXPECT_EQ(SetSystemMessageHandler(nullptr), &__Vk_default);
}

TEST(Messages, TextsAreCodePage866Bytes) {
  EXPECT_EQ(std::string(mess1), cp866("\n***** Пpодолжить(1) или закончить(0) выполнение пpогpаммы ?\n"));
  EXPECT_EQ(std::string(mess2), cp866("\n***** Пpедупpеждение\n"));
  EXPECT_EQ(std::string(mess3), cp866("\n***** Сеpьезная ошибка"));
  EXPECT_EQ(std::string(mess4), "\n#-%s\n#+\n");
  EXPECT_EQ(std::string(mess5), cp866("неудача пpи откpытии LOG файла\"%s\""));
  EXPECT_EQ(std::string(mess6), "\n\n\n");
  EXPECT_EQ(std::string(mess7), "File \"%s\" String %d\n");
  EXPECT_EQ(std::string(mess8), cp866("неудача пpи смене LOG файла\"%s\""));
  EXPECT_EQ(VkCp866ToUtf8(mess2), "\n***** Пpедупpеждение\n");
}

// Names of files (UTF-8) shown in windows: every character of the code page comes back as
// its byte; what it lacks, and bytes of no sound sequence, become '?', one each.
TEST(Messages, Utf8TextTakesItsCodePage866Form) {
  const struct {
    std::string utf8, cp866;
  } cases[] = {
      {"plain.vkp", "plain.vkp"},
      {"Дом эскиз ёЁ №°.vkp", "\x84\xAE\xAC \xED\xE1\xAA\xA8\xA7 \xF1\xF0 \xFC\xF8.vkp"},
      {"äöü 日本 \xF0\x9F\x98\x80.vkp", "??? ?? ?.vkp"},
      {"a\xD0", "a?"},             // cut short at the end
      {"\xD0" "a\xBE\xFF", "?a??"},  // a lead byte without its follower, stray bytes
  };
  for (const auto& c : cases) EXPECT_EQ(VkUtf8ToCp866(c.utf8.c_str()), c.cp866) << c.utf8;
  std::string all;
  for (int b = 0x20; b < 0x100; ++b) all += static_cast<char>(b);
  EXPECT_EQ(VkUtf8ToCp866(VkCp866ToUtf8(all.c_str()).c_str()), all);
}

// Passes log messages to the default handler and records everything else.
std::vector<std::string> warnings;
int logThroughDefault(unsigned char kind, unsigned short code, char* text) {
  if (kind == 1) return __Vk_default(kind, code, text);
  warnings.push_back(text);
  return 0;
}

// The log goes only into an existing file; a missing one is reported and not created.
TEST(Log, AppendsOnlyToAnExistingFile) {
  vktest::TempDir dir;
  std::string old = VKGetLogFileName();
  warnings.clear();
  VK_MESSAGE_HANDLER prev = SetSystemMessageHandler(logThroughDefault);
  EXPECT_EQ(VKSetLogFileName("my_log.txt"), 0);  // cannot be opened without creating it
  VKSetLogMessageStore(1);
  strcpy(VKGetLogFileName(), "my_log.txt");
  SystemMessage(1, "L", 3, 0, "first");
  EXPECT_EQ(access("my_log.txt", F_OK), -1);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1], "File \"VK_MISC\" String 52\n" + cp866("неудача пpи откpытии LOG файла\"my_log.txt\""));
  vktest::writeFile("my_log.txt", {});
  SystemMessage(1, "L", 4, 0, "100%% sure");
  SystemMessage(1, "L", 5, 0, "%s", "second");
  VKSetLogMessageStore(0);
  SystemMessage(1, "L", 6, 0, "off");
  SetSystemMessageHandler(prev);
  strcpy(VKGetLogFileName(), old.c_str());
  auto bytes = vktest::readFile("my_log.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
            "\n\n\nFile \"L\" String 4\n100% sure\n\n\nFile \"L\" String 5\nsecond");
}

TEST(Log, SetLogFileNameKeepsOldNameOnFailure) {
  vktest::TempDir dir;
  vktest::MessageRecorder rec;
  std::string old = VKGetLogFileName();
  EXPECT_EQ(VKSetLogFileName("no/such/dir/x.txt"), 0);
  EXPECT_EQ(std::string(VKGetLogFileName()), old);
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].text,
            "File \"VK_MISC\" String 114\n" + cp866("неудача пpи смене LOG файла\"no/such/dir/x.txt\""));
  vktest::writeFile("mine.txt", {});
  EXPECT_EQ(VKSetLogFileName("mine.txt"), 1);
  EXPECT_STREQ(VKGetLogFileName(), "mine.txt");
  strcpy(VKGetLogFileName(), old.c_str());
}

// Runs the default handler in a child process with its standard output on a pipe and its
// standard input given by setup; answers the output and the exit status.
struct ChildResult {
  std::string out;
  int status;
};

template <typename F>
ChildResult inChild(F body, const char* stdinPath) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return {"", -1};
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    dup2(pipefd[1], STDOUT_FILENO);
    FILE* in = freopen(stdinPath, "r", stdin);
    (void)in;
    body();
    fflush(stdout);
    _exit(0);
  }
  close(pipefd[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  return {out, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

TEST(DefaultHandler, WarningWithoutConsoleCarriesOn) {
  ChildResult r = inChild([] { SystemMessage(2, "S", 9, 0, "%s", "50% done"); }, "/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(mess2) + "File \"S\" String 9\n50% done" + mess1);
  r = inChild([] { SystemMessage(3, "S", 9, 0, "bad"); }, "/dev/null");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(mess3) + "File \"S\" String 9\nbad" + mess1);
}

TEST(DefaultHandler, DebugPrintsThroughMess4) {
  ChildResult r = inChild(
      [] {
        VKSetDebugMessageShow(1);
        SystemMessage(0, "D", 1, 0, "trace");
      },
      "/dev/null");
  EXPECT_EQ(r.out, "\n#-File \"D\" String 1\ntrace\n#+\n");
}

// On a console, keys other than 1 and 0 are ignored; 1 carries on, 0 ends the process.
TEST(DefaultHandler, ConsoleKeys) {
  for (const char* keys : {"xy1", "a0"}) {
    int master;
    fflush(stdout);
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      SystemMessage(2, "S", 1, 0, "w");
      _exit(7);
    }
    // Let the child switch its terminal to raw mode before typing.
    char buf[512];
    std::string seen;
    while (seen.find('?') == std::string::npos) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      seen.append(buf, static_cast<size_t>(n));
    }
    usleep(50000);
    ASSERT_EQ(write(master, keys, strlen(keys)), static_cast<ssize_t>(strlen(keys)));
    int st = 0;
    // Drain output so the child never blocks on a full terminal.
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (read(master, buf, sizeof buf) <= 0) usleep(1000);
    }
    close(master);
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), keys[strlen(keys) - 1] == '1' ? 7 : 255) << keys;
  }
}

}  // namespace
