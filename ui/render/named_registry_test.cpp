/*
 * Exercises the use counts, ownership and name-order walk of NamedRegistry with objects that write
 * their name to a vector when deleted. The vector outlives the registry, so the tests can read
 * when an object went and in what order, including those deleted by the registry's destructor.
 */
#include "qvui/render/named_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes its own deletion.
class Named {
 public:
  Named(std::string name, std::vector<std::string>& deleted) : name_(std::move(name)), deleted_(deleted) {}
  virtual ~Named() { deleted_.push_back(name_); }
  const std::string& GetName() const { return name_; }

 private:
  std::string name_;
  // A reference, so the vector must outlive the objects that write to it.
  std::vector<std::string>& deleted_;
};

TEST(NamedRegistry, CountsUsesAndDeletesAtZero) {
  std::vector<std::string> deleted;
  NamedRegistry<Named> registry;
  auto lamp = std::make_unique<Named>("LAMP", deleted);
  Named* entered = lamp.get();
  ASSERT_TRUE(registry.Insert(lamp));
  EXPECT_EQ(lamp, nullptr) << "the registry took it";

  auto twin = std::make_unique<Named>("LAMP", deleted);
  EXPECT_FALSE(registry.Insert(twin)) << "a taken name";
  EXPECT_NE(twin, nullptr) << "stays with the caller";

  EXPECT_EQ(registry.AddRef("LAMP"), entered);
  EXPECT_EQ(registry.AddRef("lamp"), nullptr) << "names are compared as bytes";
  EXPECT_EQ(registry.UseCount("LAMP"), 2u);
  // The twin's name matches, but Release compares the pointer too, so the count stays 2 and two
  // more releases are needed.
  EXPECT_FALSE(registry.Release(twin.get())) << "not the entered object";
  EXPECT_TRUE(registry.Release(entered));
  EXPECT_TRUE(deleted.empty());
  EXPECT_TRUE(registry.Release(entered));
  EXPECT_EQ(deleted, std::vector<std::string>{"LAMP"});
  EXPECT_EQ(registry.UseCount("LAMP"), 0u);
  EXPECT_TRUE(registry.Empty());
}

TEST(NamedRegistry, WalksInNameOrderWhileObjectsGo) {
  std::vector<std::string> deleted;
  {
    NamedRegistry<Named> registry;
    for (const char* name : {"C", "A", "B", "D"}) {
      auto object = std::make_unique<Named>(name, deleted);
      registry.Insert(object);
    }
    registry.ResetCursor();
    std::vector<std::string> seen;
    while (Named* object = registry.Next()) {
      seen.push_back(object->GetName());
      // The cursor holds the name "B", not the entry; the next step takes the first name above it,
      // C.
      if (object->GetName() == "B") registry.Release(object);  // deleted during the walk
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(registry.Names(), (std::vector<std::string>{"A", "C", "D"}));
    EXPECT_EQ(registry.Next(), nullptr) << "the cursor stays at the end";
    registry.AddRef("C");  // a count above 1 does not keep an object past the registry
  }
  // B went during the walk; the destructor then deletes the rest in name order, C included despite
  // its count of 2.
  EXPECT_EQ(deleted, (std::vector<std::string>{"B", "A", "C", "D"}));
}

}  // namespace
