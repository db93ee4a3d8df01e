#pragma once

// The type strings of the argument kinds, as type() answers them, as saved documents store
// them under "type" and as ZArgument::createByType accepts them.
namespace ZArgumentTypes {

constexpr char kUnknown[] = "UNKNOWN";
constexpr char kText[] = "TEXT";
constexpr char kUrl[] = "URL";
constexpr char kImage[] = "IMAGE";
constexpr char kVideo[] = "VIDEO";
constexpr char kAudio[] = "AUDIO";
constexpr char kMap[] = "MAP";
constexpr char kImageSet[] = "IMAGE_SET";
constexpr char kVectorGraph[] = "VECTOR_GRAPH";
constexpr char kTable[] = "TABLE";

} // namespace ZArgumentTypes
