// Class ids of the framework's classes: what ClassId answers, what IdArray lists and what the
// factory builds by. 0x1000 and up belong to VK_OBJ, 0x1300 and up to VK_FRCL; the editor's
// and the window layer's classes keep theirs beside each class (Id). VK_FRCL's ids are listed
// here too, so that every layer above names any framework id from this one header.
#pragma once

constexpr unsigned long VK_OBJECT_ID = 0x1000;                  // 4096
constexpr unsigned long VK_COLLECTION_ID = 0x1001;              // 4097
constexpr unsigned long VK_COLLECTION_ITERATOR_ID = 0x1002;     // 4098
constexpr unsigned long VK_HASH_TABLE_ITERATOR_ID = 0x1003;     // 4099
constexpr unsigned long VK_HASH_TABLE_ID = 0x1004;              // 4100
constexpr unsigned long VK_SLIST_ID = 0x1007;                   // 4103
constexpr unsigned long VK_DLIST_ID = 0x1008;                   // 4104
constexpr unsigned long VK_CLIST_ID = 0x1009;                   // 4105
constexpr unsigned long VK_SLIST_ITERATOR_ID = 0x100A;          // 4106
constexpr unsigned long VK_DLIST_ITERATOR_ID = 0x100B;          // 4107
constexpr unsigned long VK_CLIST_ITERATOR_ID = 0x100C;          // 4108
constexpr unsigned long VK_STRING_ID = 0x1010;                  // 4112
constexpr unsigned long VK_FACTORY_ID = 0x1013;                 // 4115
constexpr unsigned long VK_STORAGE_ID = 0x1014;                 // 4116
constexpr unsigned long VK_STORAGE_MANAGER_ID = 0x1015;         // 4117
constexpr unsigned long VK_INT_ID = 0x1017;                     // 4119
constexpr unsigned long VK_VECTOR_ID = 0x101D;                  // 4125
constexpr unsigned long VK_VECTOR_ITERATOR_ID = 0x101E;         // 4126

constexpr unsigned long VK_FROZEN_CALL_ID = 0x1300;             // 4864
constexpr unsigned long VK_EVENT_ID = 0x1301;                   // 4865
constexpr unsigned long VK_MODULE_ID = 0x1304;                  // 4868
