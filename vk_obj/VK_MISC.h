// Diagnostics: the one reporting function, its switches, the message handler and the log file.
#pragma once

#include <cstdio>
#include <string>

#include "VK_OBJ.h"

// Message kinds.
enum {
  VK_MSG_DEBUG = 0,
  VK_MSG_LOG = 1,
  VK_MSG_WARNING = 2,
  VK_MSG_SERIOUS = 3
};

typedef int (*VK_MESSAGE_HANDLER)(unsigned char kind, unsigned short code, char* text);

// Texts of the default handling (code page 866 bytes); a host may point them elsewhere.
VK_OBJ_API extern const char* mess1;
VK_OBJ_API extern const char* mess2;
VK_OBJ_API extern const char* mess3;
VK_OBJ_API extern const char* mess4;
VK_OBJ_API extern const char* mess5;
VK_OBJ_API extern const char* mess6;
VK_OBJ_API extern const char* mess7;
VK_OBJ_API extern const char* mess8;

VK_OBJ_API int SystemMessage(unsigned char kind, const char* source, unsigned short line,
                             unsigned short code, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
VK_OBJ_API VK_MESSAGE_HANDLER SetSystemMessageHandler(VK_MESSAGE_HANDLER handler);
VK_OBJ_API void VKSetDebugMessageShow(unsigned char on);
VK_OBJ_API void VKSetLogMessageStore(unsigned char on);
VK_OBJ_API char* VKGetLogFileName();
VK_OBJ_API vk_boolean VKSetLogFileName(const char* name);
VK_OBJ_API int __Vk_default(unsigned char kind, unsigned short code, char* text);

// Writes code page 866 text to a stdio stream; converted to UTF-8 only when the stream is a
// terminal, so pipes and files receive the bytes unchanged.
VK_OBJ_API void VkPutConsoleText(const char* text, FILE* to);
// The UTF-8 form of code page 866 text (for tools that print to terminals).
VK_OBJ_API std::string VkCp866ToUtf8(const char* text);
// The code page 866 form of UTF-8 text (names of files, say, to show in windows): '?' for
// a character the code page lacks and for each byte that is not part of a sound sequence.
VK_OBJ_API std::string VkUtf8ToCp866(const char* text);
