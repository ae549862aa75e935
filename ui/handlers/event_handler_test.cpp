// The handler tree: Z order, inherited transforms, time, pausing, and walks
// that survive handlers being linked, unlinked and deleted under them.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/math/vector_transform.h"
#include "qvui/handlers/event_handler.h"

namespace {

using UI::EventHandler;
using Log = std::vector<std::string>;

// Records its callbacks as "name:what"; hooks let a test act inside them.
class Probe : public EventHandler {
 public:
  Probe(std::string name, Log* log = nullptr, double localZ = 0.0) : name_(std::move(name)), log_(log) {
    SetZ(localZ);
  }
  ~Probe() override { Record("deleted"); }

  const std::string& Name() const { return name_; }

  void OnPaused() override { Record("paused"); Run(onPaused); }
  void OnResumed() override { Record("resumed"); Run(onResumed); }
  void OnTransform() override { Record("transform"); }
  bool OnLeftClick(const platform::IntPoint&, bool) override {
    Record("click");
    Run(onClick);
    return takesClicks;
  }

  std::function<void()> onPaused, onResumed, onClick;
  bool takesClicks = false;

 private:
  void Record(const char* what) {
    if (log_) log_->push_back(name_ + ":" + what);
  }
  void Run(const std::function<void()>& hook) {
    if (hook) hook();
  }
  std::string name_;
  Log* log_;
};

std::string NameOf(const EventHandler* h) {
  auto* probe = dynamic_cast<const Probe*>(h);
  return probe ? probe->Name() : "?";
}

std::vector<std::string> BackToFront() {
  std::vector<std::string> names;
  auto [first, last] = EventHandler::BackToFrontZ();
  for (auto it = first; it != last; ++it) names.push_back(NameOf(*it));
  return names;
}

std::vector<std::string> FrontToBack() {
  std::vector<std::string> names;
  auto [first, last] = EventHandler::FrontToBackZ();
  for (auto it = first; it != last; ++it) names.push_back(NameOf(*it));
  return names;
}

bool InZList(const EventHandler& h) {
  auto [first, last] = EventHandler::BackToFrontZ();
  return std::find(first, last, &h) != last;
}

// Offers a left click front to back through a snapshot, as the scene stack
// does; returns the names of the handlers offered to.
std::vector<std::string> DispatchClick() {
  std::vector<std::string> offered;
  UI::HandlerSnapshot walk = UI::HandlerSnapshot::FrontToBack();
  for (EventHandler* h : walk) {
    if (!h) continue;
    offered.push_back(NameOf(h));
    if (h->OnLeftClick({0, 0}, true)) break;
  }
  return offered;
}

using platform::Matrix;

// Where a point lands under a transform, as "x,y".
std::string Apply(const Matrix& m, float x, float y) {
  platform::Vec2 v = platform::Vec2TransformCoord({x, y}, m);
  return std::to_string(std::lround(v.x)) + "," + std::to_string(std::lround(v.y));
}

class HandlerTree : public ::testing::Test {
 protected:
  // Every test leaves the process-wide list as it found it, and the list
  // stays sorted and holds exactly the handlers that have a parent.
  void TearDown() override { EXPECT_EQ(BackToFront(), std::vector<std::string>{}); }

  static void ExpectConsistent() {
    auto [first, last] = EventHandler::BackToFrontZ();
    EXPECT_TRUE(std::is_sorted(first, last, [](auto* a, auto* b) { return a->GetZ() < b->GetZ(); }));
    for (auto it = first; it != last; ++it) {
      EXPECT_NE((*it)->GetParent(), nullptr) << NameOf(*it);
      EXPECT_EQ(std::count(first, last, *it), 1) << NameOf(*it);
    }
  }

  Log log;
};

TEST_F(HandlerTree, EqualZKeepsLinkOrder) {
  Probe root("root"), a("a", nullptr, 5), b("b", nullptr, 5), c("c", nullptr, 2);
  EventHandler::CreateLink(&root, &a);
  EventHandler::CreateLink(&root, &b);
  EventHandler::CreateLink(&root, &c);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(FrontToBack(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_FALSE(InZList(root));  // a root is never in the list
  EXPECT_EQ(root.GetChildren(), (std::vector<EventHandler*>{&a, &b, &c}));
  EXPECT_EQ(root.Front(), &a);

  // Re-sorting keeps the existing order among equal Z.
  c.SetZ(5);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"c", "a", "b"}));
  ExpectConsistent();
}

TEST_F(HandlerTree, ParentZMovesItsSubtree) {
  Probe root("root"), p("p", nullptr, 1), p1("p1"), p2("p2", nullptr, 0.5), q("q", nullptr, 2), r("r", nullptr, 3);
  EventHandler::CreateLink(&root, &p);
  EventHandler::CreateLink(&p, &p1);
  EventHandler::CreateLink(&p, &p2);
  EventHandler::CreateLink(&root, &q);
  EventHandler::CreateLink(&root, &r);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"p", "p1", "p2", "q", "r"}));
  EXPECT_DOUBLE_EQ(p2.GetZ(), 1.5);

  p.SetZ(3);
  EXPECT_DOUBLE_EQ(p1.GetZ(), 3.0);
  EXPECT_DOUBLE_EQ(p2.GetZ(), 3.5);
  EXPECT_DOUBLE_EQ(p2.GetParentZ(), 3.0);
  // p and p1 were ahead of r and stay ahead of it at the same Z.
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"q", "p", "p1", "r", "p2"}));
  ExpectConsistent();
}

TEST_F(HandlerTree, LinkingASubtreeSortsItIn) {
  Probe root("root"), x("x", nullptr, 1), y("y", nullptr, 1.5), sub("sub", nullptr, 0.5), kid("kid", nullptr, 0.5),
      twin("twin");
  EventHandler::CreateLink(&root, &x);
  EventHandler::CreateLink(&root, &y);
  EventHandler::CreateLink(&sub, &kid);   // listed at world Z 1.0 under a root
  EventHandler::CreateLink(&sub, &twin);  // at its parent's Z, 0.5
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"twin", "x", "kid", "y"}));

  EventHandler::CreateLink(&x, &sub);
  EXPECT_DOUBLE_EQ(sub.GetZ(), 1.5);
  EXPECT_DOUBLE_EQ(kid.GetZ(), 2.0);
  // sub goes after every handler of its Z that is already listed: y, and
  // its own child twin.
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"x", "twin", "y", "sub", "kid"}));

  // Moving it to another parent leaves one entry and the old parent empty.
  EventHandler::CreateLink(&y, &sub);
  EXPECT_TRUE(x.GetChildren().empty());
  EXPECT_EQ(sub.GetParent(), &y);
  EXPECT_DOUBLE_EQ(kid.GetZ(), 2.5);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"x", "y", "twin", "sub", "kid"}));
  ExpectConsistent();
}

TEST_F(HandlerTree, RangeCheckZClamps) {
  struct Case {
    double z;
    double expected;
    bool inside;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {9.5, 8.9, false}, {-3.0, -1.0, false}, {8.9, 8.9, true},  {-1.0, -1.0, true},
      {0.25, 0.25, true}, {inf, 8.9, false},  {-inf, -1.0, false},
  };
  for (const Case& c : cases) {
    Probe h("h", nullptr, 4.0);
    EXPECT_EQ(h.RangeCheckZ(c.z), c.inside) << c.z;
    EXPECT_EQ(h.GetLocalZ(), c.expected) << c.z;
  }
  Probe h("h", nullptr, 4.0);
  EXPECT_FALSE(h.RangeCheckZ(std::nan("")));
  EXPECT_EQ(h.GetLocalZ(), 4.0);
}

TEST_F(HandlerTree, NonFiniteZIsIgnored) {
  Probe root("root"), a("a", nullptr, 1), b("b", nullptr, 2);
  EventHandler::CreateLink(&root, &a);
  EventHandler::CreateLink(&root, &b);
  a.SetZ(std::nan(""));
  a.SetZ(std::numeric_limits<double>::infinity());
  EXPECT_EQ(a.GetZ(), 1.0);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(HandlerTree, TransformsComposeLocalThenParent) {
  Probe root("root", &log), child("child", &log), grandchild("grandchild", &log);
  EventHandler::CreateLink(&root, &child);
  EventHandler::CreateLink(&child, &grandchild);
  log.clear();

  root.SetTransform(platform::MatrixTranslation(10, 20, 0));
  child.SetTransform(platform::MatrixScaling(2, 2, 1));
  EXPECT_EQ(log, (Log{"root:transform", "child:transform", "grandchild:transform", "child:transform",
                      "grandchild:transform"}));

  // The child scales first, then the root moves: (1, 1) -> (2, 2) -> (12, 22).
  EXPECT_EQ(Apply(child.GetTransform(), 1, 1), "12,22");
  EXPECT_EQ(Apply(grandchild.GetTransform(), 1, 1), "12,22");
  EXPECT_TRUE(platform::MatrixBytesEqual(grandchild.GetParentTransform(), child.GetTransform()));
  EXPECT_EQ(Apply(child.GetLocalTransform(), 1, 1), "2,2");

  // The same 64 bytes change nothing; -0.0 is other bytes.
  log.clear();
  child.SetTransform(platform::MatrixScaling(2, 2, 1));
  EXPECT_EQ(log, Log{});
  Matrix negativeZero = child.GetLocalTransform();
  negativeZero.m[1][0] = -0.0f;
  child.SetTransform(negativeZero);
  EXPECT_EQ(log, (Log{"child:transform", "grandchild:transform"}));

  // A handler linked under the chain takes it on at once.
  Probe late("late", &log);
  late.SetTransform(platform::MatrixTranslation(5, 0, 0));
  log.clear();
  EventHandler::CreateLink(&grandchild, &late);
  EXPECT_EQ(log, Log{"late:transform"});
  EXPECT_EQ(Apply(late.GetTransform(), 0, 0), "20,20");  // (5, 0) x 2 + (10, 20)
  EventHandler::DestroyLink(&grandchild, &late);
  EXPECT_EQ(Apply(late.GetTransform(), 0, 0), "20,20");  // kept when unlinked
  EXPECT_TRUE(platform::MatrixBytesEqual(late.GetParentTransform(), Matrix{}));
}

TEST_F(HandlerTree, TimeFlowsDownAndFirstStepIsFixed) {
  Probe root("root"), child("child"), grandchild("grandchild");
  EventHandler::CreateLink(&root, &child);
  EventHandler::CreateLink(&child, &grandchild);
  std::vector<Probe*> all{&root, &child, &grandchild};

  root.AddTime(0.1);
  for (Probe* h : all) {
    EXPECT_DOUBLE_EQ(h->GetElapsedTime(), 0.016) << h->Name();
    EXPECT_DOUBLE_EQ(h->GetLocalTime(), 0.016) << h->Name();
  }
  root.AddTime(0.1);
  for (Probe* h : all) {
    EXPECT_DOUBLE_EQ(h->GetElapsedTime(), 0.1) << h->Name();
    EXPECT_DOUBLE_EQ(h->GetLocalTime(), 0.116) << h->Name();
  }
  EXPECT_DOUBLE_EQ(child.GetParentTime(), 0.116);

  // Steps that are not positive and finite change nothing.
  for (double bad : {0.0, -0.5, std::nan(""), std::numeric_limits<double>::infinity()}) {
    root.AddTime(bad);
    EXPECT_DOUBLE_EQ(grandchild.GetLocalTime(), 0.116) << bad;
    EXPECT_DOUBLE_EQ(grandchild.GetElapsedTime(), 0.1) << bad;
  }

  // A paused subtree stands still; a newcomer starts with the fixed step.
  child.SetPaused(true);
  Probe newcomer("newcomer");
  EventHandler::CreateLink(&root, &newcomer);
  root.AddTime(0.05);
  EXPECT_DOUBLE_EQ(root.GetLocalTime(), 0.166);
  EXPECT_DOUBLE_EQ(newcomer.GetLocalTime(), 0.016);
  EXPECT_DOUBLE_EQ(grandchild.GetLocalTime(), 0.116);
  child.SetPaused(false);

  child.ResetTime();
  EXPECT_EQ(child.GetLocalTime(), 0.0);
  EXPECT_EQ(grandchild.GetElapsedTime(), 0.0);
  EXPECT_DOUBLE_EQ(root.GetLocalTime(), 0.166);
  root.AddTime(0.2);
  EXPECT_DOUBLE_EQ(root.GetElapsedTime(), 0.2);
  EXPECT_DOUBLE_EQ(child.GetElapsedTime(), 0.016);  // reset: a first step again
  EXPECT_DOUBLE_EQ(grandchild.GetElapsedTime(), 0.016);
}

TEST_F(HandlerTree, PauseBottomUpResumeTopDown) {
  Probe root("root", &log), child("child", &log), grandchild("grandchild", &log);
  EventHandler::CreateLink(&root, &child);
  EventHandler::CreateLink(&child, &grandchild);
  log.clear();

  root.SetPaused(true);
  EXPECT_EQ(log, (Log{"grandchild:paused", "child:paused", "root:paused"}));
  EXPECT_TRUE(grandchild.GetPaused());
  EXPECT_FALSE(grandchild.GetLocalPaused());
  EXPECT_TRUE(grandchild.GetParentPaused());
  log.clear();
  root.SetPaused(true);  // already so
  EXPECT_EQ(log, Log{});

  root.SetPaused(false);
  EXPECT_EQ(log, (Log{"root:resumed", "child:resumed", "grandchild:resumed"}));
  EXPECT_FALSE(grandchild.GetPaused());

  // A child paused on its own stays paused through its parent's pause and resume.
  child.SetPaused(true);
  log.clear();
  root.SetPaused(true);
  root.SetPaused(false);
  EXPECT_EQ(log, (Log{"root:paused", "root:resumed"}));
  EXPECT_TRUE(child.GetPaused());
  EXPECT_TRUE(grandchild.GetPaused());
  child.SetPaused(false);
}

TEST_F(HandlerTree, LinkingAndUnlinkingUnderAPausedParent) {
  Probe root("root", &log), sub("sub", &log), kid("kid", &log);
  EventHandler::CreateLink(&sub, &kid);
  root.SetPaused(true);
  log.clear();

  EventHandler::CreateLink(&root, &sub);
  EXPECT_EQ(log, (Log{"sub:transform", "kid:transform", "kid:paused", "sub:paused"}));
  EXPECT_TRUE(kid.GetPaused());

  // Unlinking recomputes nothing: the subtree stays paused until told.
  log.clear();
  EventHandler::DestroyLink(&root, &sub);
  EXPECT_EQ(log, Log{});
  EXPECT_TRUE(sub.GetPaused());
  EXPECT_FALSE(sub.GetParentPaused());
}

TEST_F(HandlerTree, DestroyLinkAndDestructor) {
  Probe root("root"), c("c", nullptr, 1), k("k", nullptr, 1), other("other");
  EventHandler::CreateLink(&root, &c);
  EventHandler::CreateLink(&c, &k);

  EventHandler::DestroyLink(&other, &c);  // not its parent: nothing
  EXPECT_EQ(c.GetParent(), &root);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"c", "k"}));

  EventHandler::DestroyLink(&root, &c);
  EXPECT_EQ(c.GetParent(), nullptr);
  EXPECT_TRUE(root.GetChildren().empty());
  EXPECT_EQ(BackToFront(), std::vector<std::string>{"k"});  // c's children stay listed
  EXPECT_EQ(c.GetZ(), 1.0);
  EXPECT_DOUBLE_EQ(k.GetZ(), 2.0);
  ExpectConsistent();

  // Deleting a middle node leaves its children alive as roots, off the list,
  // and their own children on it.
  EventHandler::CreateLink(&root, &c);
  auto middle = std::make_unique<Probe>("middle");
  EventHandler::CreateLink(&c, middle.get());
  EventHandler::CreateLink(middle.get(), &k);
  Probe leaf("leaf");
  EventHandler::CreateLink(&k, &leaf);
  middle.reset();
  EXPECT_EQ(k.GetParent(), nullptr);
  EXPECT_EQ(c.GetChildren(), std::vector<EventHandler*>{});
  EXPECT_FALSE(InZList(k));
  EXPECT_TRUE(InZList(leaf));
  ExpectConsistent();
  EventHandler::DestroyLink(&k, &leaf);
  EventHandler::DestroyLink(&root, &c);
}

TEST_F(HandlerTree, CreateLinkRefusesCyclesAndNull) {
  Probe a("a"), b("b"), c("c");
  EventHandler::CreateLink(&a, &b);
  EventHandler::CreateLink(&b, &c);
  EXPECT_FALSE(EventHandler::CreateLink(&c, &a));
  EXPECT_FALSE(EventHandler::CreateLink(&b, &b));
  EXPECT_FALSE(EventHandler::CreateLink(nullptr, &c));
  EXPECT_FALSE(EventHandler::CreateLink(&c, nullptr));
  EXPECT_EQ(a.GetParent(), nullptr);
  EXPECT_EQ(c.GetParent(), &b);
  EXPECT_EQ(BackToFront(), (std::vector<std::string>{"b", "c"}));
  EventHandler::DestroyLink(&a, &b);
  EventHandler::DestroyLink(&b, &c);
}

TEST_F(HandlerTree, WalkSkipsHandlersDeletedOrUnlinkedDuringIt) {
  Probe root("root");
  auto top = std::make_unique<Probe>("top", &log, 3);
  auto middle = std::make_unique<Probe>("middle", &log, 2);
  auto bottom = std::make_unique<Probe>("bottom", &log, 1);
  for (Probe* h : {top.get(), middle.get(), bottom.get()}) EventHandler::CreateLink(&root, h);

  // The top one's script deletes the bottom one outright and unlinks the middle one.
  Probe* m = middle.get();
  top->onClick = [&] {
    bottom.reset();
    EventHandler::DestroyLink(&root, m);
  };
  EXPECT_EQ(DispatchClick(), std::vector<std::string>{"top"});
  ExpectConsistent();

  // Handlers linked during a walk wait for the next one.
  Probe late("late", &log, 5);
  top->onClick = [&] { EventHandler::CreateLink(&root, &late); };
  EXPECT_EQ(DispatchClick(), std::vector<std::string>{"top"});
  top->onClick = nullptr;
  EXPECT_EQ(DispatchClick(), (std::vector<std::string>{"late", "top"}));
  EventHandler::DestroyLink(&root, &late);
  top.reset();
}

TEST_F(HandlerTree, DeleteWhenSafeWaitsForTheWalk) {
  Probe root("root");
  auto* self = new Probe("self", &log, 2);
  auto* next = new Probe("next", &log, 1);
  EventHandler::CreateLink(&root, self);
  EventHandler::CreateLink(&root, next);
  log.clear();

  // A handler whose script deletes itself and its neighbour keeps running
  // until the walk is over; both leave the tree at once.
  self->takesClicks = false;
  self->onClick = [&] {
    EventHandler::DeleteWhenSafe(self);
    EventHandler::DeleteWhenSafe(self);  // asking twice deletes once
    EventHandler::DeleteWhenSafe(next);
    EXPECT_EQ(self->GetParent(), nullptr);
    EXPECT_FALSE(InZList(*next));
    log.push_back("after:" + self->Name());
  };
  EXPECT_EQ(DispatchClick(), std::vector<std::string>{"self"});
  EXPECT_EQ(log, (Log{"self:click", "after:self", "self:deleted", "next:deleted"}));

  // Outside any walk it deletes at once.
  log.clear();
  EventHandler::DeleteWhenSafe(new Probe("now", &log));
  EXPECT_EQ(log, Log{"now:deleted"});
  EventHandler::DeleteWhenSafe(nullptr);
}

TEST_F(HandlerTree, DeletionInAnInnerWalkWaitsForTheOuter) {
  Probe root("root", &log);
  auto* doomed = new Probe("doomed", &log, 1);
  Probe caller("caller", &log, 2);
  EventHandler::CreateLink(&root, doomed);
  EventHandler::CreateLink(&root, &caller);
  log.clear();
  caller.onClick = [&] {
    {
      UI::HandlerSnapshot inner = UI::HandlerSnapshot::BackToFront();
      EventHandler::DeleteWhenSafe(doomed);
    }
    log.push_back("inner walk over");
  };
  DispatchClick();
  EXPECT_EQ(log, (Log{"caller:click", "inner walk over", "doomed:deleted"}));
  EventHandler::DestroyLink(&root, &caller);
}

TEST_F(HandlerTree, DeletionDuringPauseUpdate) {
  Probe root("root", &log), x("x", &log);
  auto* y = new Probe("y", &log);
  Probe ychild("ychild", &log);
  EventHandler::CreateLink(&root, &x);
  EventHandler::CreateLink(&root, y);
  EventHandler::CreateLink(y, &ychild);
  x.onPaused = [&] { EventHandler::DeleteWhenSafe(y); };
  log.clear();

  root.SetPaused(true);
  // y leaves before its turn: it is neither told nor does it tell its child,
  // which is a root now; y goes once the update is over.
  EXPECT_EQ(log, (Log{"x:paused", "root:paused", "y:deleted"}));
  EXPECT_EQ(ychild.GetParent(), nullptr);
  EXPECT_FALSE(ychild.GetPaused());
  EXPECT_EQ(root.GetChildren(), std::vector<EventHandler*>{&x});
  EventHandler::DestroyLink(&root, &x);
}

TEST_F(HandlerTree, CallbackThatUnlinksTheChildBeingLinked) {
  Probe root("root", &log), child("child", &log);
  root.SetPaused(true);
  child.onPaused = [&] { EventHandler::DestroyLink(&root, &child); };
  EXPECT_TRUE(EventHandler::CreateLink(&root, &child));
  EXPECT_EQ(child.GetParent(), nullptr);
  EXPECT_FALSE(InZList(child));
}

}  // namespace
