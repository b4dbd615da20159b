// Form descriptions (formshot reads them from any file): a component name that the object line
// cannot carry is refused, so that whatever is read can be written and read back; numbers at and
// beyond the edge of 64 bits, positions and sizes beyond 16 bits and objects nested too deep are
// refused, without an overflow or a stack overflow on the way (the sanitizer build watches that).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/components/Component.h"
#include "platform/forms/StandardClasses.h"
#include "platform/streaming/FormDescription.h"

namespace {

std::unique_ptr<TComponent> Read(const std::string& text) {
  RegisterStandardClasses();
  return std::unique_ptr<TComponent>(ReadNewComponent(text, nullptr, nullptr, false));
}

TEST(FormInput, ComponentNamesMustBeIdentifiers) {
  for (const char* name : {"Timer1", "_t", "a_1", "T"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsComponentName(name));
    const std::string text = std::string("object ") + name + ": TTimer\nend\n";
    std::unique_ptr<TComponent> timer = Read(text);
    EXPECT_EQ(WriteComponent(*timer), text);
    EXPECT_EQ(WriteComponent(*Read(text)), text);
  }
  for (const char* name : {"", "1a", "a b", "a.b", "a-b", "\xC3\xA6"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsComponentName(name));
    EXPECT_THROW(Read(std::string("object T: TTimer\n  Name = '") + name + "'\nend\n"),
                 EFormDescriptionError);
  }
  EXPECT_THROW(Read("object a.b: TTimer\nend\n"), EFormDescriptionError);
}

TEST(FormInput, LargeNumbersAreRefusedWithoutOverflow) {
  for (const char* number : {"9223372036854775808", "-9223372036854775808", "-9223372036854775809",
                             "9999999999999999999", "-$8000000000000000", "2147483648"}) {
    SCOPED_TRACE(number);
    EXPECT_THROW(Read(std::string("object T: TTimer\n  Tag = ") + number + "\nend\n"),
                 EFormDescriptionError);
  }
  EXPECT_EQ(Read("object T: TTimer\n  Tag = -2147483648\nend\n")->Tag, INT32_MIN);
}

TEST(FormInput, GeometryBeyond16BitsIsRefused) {
  for (const char* property : {"Left", "Top", "Width", "Height"}) {
    SCOPED_TRACE(property);
    for (int64_t value : {-32768, 0, 32767}) {
      const std::unique_ptr<TComponent> image = Read(std::string("object I: TImage\n  ") + property +
                                                     " = " + std::to_string(value) + "\nend\n");
      EXPECT_NE(WriteComponent(*image).find(std::string(property) + " = " + std::to_string(value)),
                std::string::npos);
    }
    for (int64_t value : {-32769, 32768, -2147483644, 2147483647}) {
      EXPECT_THROW(Read(std::string("object I: TImage\n  ") + property + " = " +
                        std::to_string(value) + "\nend\n"),
                   EFormDescriptionError);
    }
  }
}

// Objects inside objects, `depth` deep below the outermost one.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i <= depth; ++i) text += "object T" + std::to_string(i) + ": TTimer\n";
  for (int i = 0; i <= depth; ++i) text += "end\n";
  return text;
}

TEST(FormInput, ObjectsNestedTooDeepAreRefused) {
  EXPECT_EQ(Read(Nested(64))->ComponentCount(), 64);
  EXPECT_THROW(Read(Nested(65)), EFormDescriptionError);
  EXPECT_THROW(Read(Nested(100000)), EFormDescriptionError);
}

}  // namespace
