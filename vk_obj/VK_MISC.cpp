/*
 * Routes diagnostics through one replaceable handler. SystemMessage drops debug and log messages
 * unless their switches are on, composes a "File … String …" header plus the caller's text into a
 * fixed buffer, and passes it to the handler. The default handler prints debug text to stdout,
 * appends log text to an existing log file, and for warnings and serious errors prints the text
 * and asks on the console whether to continue or exit. Texts are code page 866 bytes, turned into
 * UTF-8 only when written to a terminal; the reverse conversion serves text coming the other way.
 */
#include "VK_MISC.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* mess1 =
    "\n***** \x8Fp\xAE\xA4\xAE\xAB\xA6\xA8\xE2\xEC(1) \xA8\xAB\xA8 \xA7\xA0\xAA\xAE\xAD\xE7\xA8"
    "\xE2\xEC(0) \xA2\xEB\xAF\xAE\xAB\xAD\xA5\xAD\xA8\xA5 \xAFp\xAE\xA3p\xA0\xAC\xAC\xEB ?\n";
const char* mess2 = "\n***** \x8Fp\xA5\xA4\xE3\xAFp\xA5\xA6\xA4\xA5\xAD\xA8\xA5\n";
const char* mess3 = "\n***** \x91\xA5p\xEC\xA5\xA7\xAD\xA0\xEF \xAE\xE8\xA8\xA1\xAA\xA0";
// Format for debug output, with the message text put in at %s; mess7 supplies the header for every
// message.
const char* mess4 = "\n#-%s\n#+\n";
const char* mess5 =
    "\xAD\xA5\xE3\xA4\xA0\xE7\xA0 \xAFp\xA8 \xAE\xE2\xAAp\xEB\xE2\xA8\xA8 LOG \xE4\xA0\xA9\xAB\xA0\"%s\"";
const char* mess6 = "\n\n\n";
const char* mess7 = "File \"%s\" String %d\n";
const char* mess8 =
    "\xAD\xA5\xE3\xA4\xA0\xE7\xA0 \xAFp\xA8 \xE1\xAC\xA5\xAD\xA5 LOG \xE4\xA0\xA9\xAB\xA0\"%s\"";

namespace {

// Both off at start, so debug and log messages are dropped until a host switches them on.
unsigned char debugShow = 0;
unsigned char logStore = 0;
// The log file is never created here, so logging writes nothing until a file of this name exists.
char logFileName[256] = "vk_log.txt";
VK_MESSAGE_HANDLER handler = __Vk_default;
char messageBuffer[1024];

// Unicode code points of the upper half of code page 866.
const unsigned short cp866High[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

// Formats into the buffer without ever writing past it; answers the new used length.
size_t appendFormat(char* buf, size_t cap, size_t used, const char* format, va_list ap) {
  // A buffer already holding cap − 1 characters is left as it is.
  if (used >= cap - 1) return used;
  int n = vsnprintf(buf + used, cap - used, format, ap);
  if (n < 0) return used;
  size_t total = used + static_cast<size_t>(n);
  // vsnprintf answers the length it wanted, not what fitted. With cap 1024, 1000 used and a
  // 50-character text, 23 characters are written, the total of 1050 is clamped to 1023, and the
  // buffer stays terminated.
  return total > cap - 1 ? cap - 1 : total;
}

size_t appendFormat(char* buf, size_t cap, size_t used, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  size_t r = appendFormat(buf, cap, used, format, ap);
  va_end(ap);
  return r;
}

// Opens the log file for appending without creating it.
FILE* openLogNoCreate(const char* name) {
  // Without O_CREAT the open fails when the file is absent, which is how both the handler and
  // VKSetLogFileName tell a missing file.
  int fd = open(name, O_WRONLY | O_APPEND);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, "a");
  // On failure the descriptor would otherwise stay open with no stream to close it.
  if (!f) close(fd);
  return f;
}

// Continue-or-stop question. Keys are read one at a time without echo; without a console
// (standard input not a terminal, or at its end) the program carries on as if 1 was pressed.
void askContinue() {
  VkPutConsoleText(mess1, stdout);
  fflush(stdout);
  if (!isatty(STDIN_FILENO)) return;
  termios saved;
  // When the terminal settings cannot be read, keys are still read, but in the terminal's current
  // line mode.
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios t = saved;
    // With canonical mode off and VMIN 1, VTIME 0, each read returns as soon as one key arrives,
    // without waiting for Enter.
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &t);
  }
  for (;;) {
    unsigned char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n <= 0) break;  // end of input: carry on
    if (c == '1') break;
    if (c == '0') {
      // The saved settings go back before exit, so the shell is not left without echo.
      if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
      exit(-1);
    }
  }
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

}  // namespace

std::string VkCp866ToUtf8(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    // Bytes below 0x80 pass as they are; the upper half maps through the table.
    unsigned cp = *p < 0x80 ? *p : cp866High[*p - 0x80];
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Table values stay below 0x10000, so three bytes are the most any character needs; two-byte
      // example: code point 0x100 gives 0xC4 0x80.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string VkUtf8ToCp866(const char* text) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char c = *p;
    // The count of continuation bytes the lead byte announces; a continuation byte met as a lead,
    // or a byte from 0xF8 up, gives −1.
    const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // The lead byte keeps 5, 4 or 3 payload bits for sequences of 2, 3 or 4 bytes.
    unsigned cp = extra > 0 ? c & (0x3F >> extra) : c;
    int k = 1;
    // Stops at the first byte that is not a continuation; the terminating zero is not one, so a
    // sequence cut short at the end never reads past it.
    for (; extra > 0 && k <= extra && (p[k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[k] & 0x3F);
    if (extra < 0 || k <= extra) {
      out += '?';  // a stray or cut-short byte
      // Only the offending lead byte is skipped, and the bytes after it are tried again as leads.
      ++p;
      continue;
    }
    p += extra + 1;
    char b = '?';
    if (cp < 0x80) {
      b = static_cast<char>(cp);
    } else {
      // A linear reverse lookup. Four-byte sequences give code points above every table value and
      // so end as '?'.
      for (int i = 0; i < 128; ++i) {
        if (cp866High[i] == cp) {
          b = static_cast<char>(0x80 + i);
          break;
        }
      }
    }
    out += b;
  }
  return out;
}

void VkPutConsoleText(const char* text, FILE* to) {
  if (isatty(fileno(to)))
    fputs(VkCp866ToUtf8(text).c_str(), to);
  else
    fputs(text, to);
}

int __Vk_default(unsigned char kind, unsigned short code, char* text) {
  switch (kind) {
    case VK_MSG_DEBUG: {
      char out[1100];
      snprintf(out, sizeof out, mess4, text);
      VkPutConsoleText(out, stdout);
      fflush(stdout);
      break;
    }
    case VK_MSG_LOG: {
      // The file is opened and closed for each message, so every message is flushed to the file
      // before the handler returns.
      FILE* f = openLogNoCreate(logFileName);
      if (!f) {
        // This warning passes back through SystemMessage while the log message is still being
        // handled, which is the nested case it composes into its own buffer.
        SystemMessage(VK_MSG_WARNING, "VK_MISC", 52, 0, mess5, logFileName);
        return 0;
      }
      fputs(mess6, f);
      fputs(text, f);
      fclose(f);
      break;
    }
    case VK_MSG_WARNING:
    case VK_MSG_SERIOUS:
      VkPutConsoleText(kind == VK_MSG_WARNING ? mess2 : mess3, stdout);
      VkPutConsoleText(text, stdout);
      // May end the program when 0 is pressed; otherwise the handler answers 0 like every other
      // kind.
      askContinue();
      break;
    default:
      break;
  }
  return 0;
}

int SystemMessage(unsigned char kind, const char* source, unsigned short line, unsigned short code,
                  const char* format, ...) {
  // Filtered before any formatting, so a dropped message costs nothing and reaches no handler.
  if (kind == VK_MSG_DEBUG && !debugShow) return 0;
  if (kind == VK_MSG_LOG && !logStore) return 0;
  // The buffer is shared; a message raised while another is being handled (the log
  // handler's own warning) composes into a copy of its own.
  char* buf = messageBuffer;
  // Counts handler calls still in progress; only the outermost message uses the shared buffer.
  static int depth = 0;
  char nested[sizeof messageBuffer];
  if (depth > 0) buf = nested;
  size_t used = appendFormat(buf, sizeof messageBuffer, 0, mess7, source ? source : "", line);
  va_list ap;
  va_start(ap, format);
  used = appendFormat(buf, sizeof messageBuffer, used, format ? format : "", ap);
  va_end(ap);
  // appendFormat never answers more than the capacity less one, so this index is always inside the
  // buffer.
  buf[used] = 0;
  ++depth;
  int r = handler(kind, code, buf);
  --depth;
  return r;
}

VK_MESSAGE_HANDLER SetSystemMessageHandler(VK_MESSAGE_HANDLER h) {
  VK_MESSAGE_HANDLER old = handler;
  // Passing null puts the default handler back; the previous handler is answered either way.
  handler = h ? h : __Vk_default;
  return old;
}

void VKSetDebugMessageShow(unsigned char on) { debugShow = on ? 1 : 0; }
void VKSetLogMessageStore(unsigned char on) { logStore = on ? 1 : 0; }
char* VKGetLogFileName() { return logFileName; }

vk_boolean VKSetLogFileName(const char* name) {
  // A name is accepted only if that file already exists and opens for appending; a refused name
  // keeps the old one and raises a warning.
  FILE* f = name ? openLogNoCreate(name) : nullptr;
  if (!f) {
    SystemMessage(VK_MSG_WARNING, "VK_MISC", 114, 0, mess8, name ? name : "");
    return 0;
  }
  fclose(f);
  // Names longer than 255 characters are cut short, and the explicit zero keeps the copy
  // terminated.
  strncpy(logFileName, name, sizeof logFileName - 1);
  logFileName[sizeof logFileName - 1] = 0;
  return 1;
}
