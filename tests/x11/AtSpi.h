// Reads a program's accessible tree over AT-SPI, as a screen reader does:
// the accessibility bus is found through the session bus, and every
// program that registered there can be walked from the registry down.
#pragma once

#include <QDBusConnection>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class AtSpi {
 public:
  struct Node {
    QString service;  // the program's name on the accessibility bus
    QString path;
    bool operator==(const Node&) const = default;
  };
  struct Found {
    QString name;
    QString description;
    Node node;
  };

  // Connects to the accessibility bus of the session bus in the environment.
  bool Connect();

  // The first accessible, in any registered program, whose role is roleName
  // ("tool tip", "label", ...) and whose name starts with namePrefix.
  std::optional<Found> Find(const QString& roleName, const QString& namePrefix = {});

  // Whether any registered program has an accessible of role roleName
  // whose text, as a text field holds it, is text.
  bool HoldsText(const QString& roleName, const QString& text);
  // The contents of every accessible whose role is roleName.
  QStringList TextsOf(const QString& roleName);
  // The accessible whose role is roleName and that has the keyboard focus
  // now, if there is one: it takes the keys typed next.
  std::optional<Found> FindFocused(const QString& roleName);

  QString RoleName(const Node& node);
  QString Name(const Node& node) { return Text(node, "Name"); }
  QList<Node> Children(const Node& node);
  // What a screen reader meets under node: its children, and in place of
  // each filler (an unnamed layer, as Qt's scrolling puts in) what that
  // holds, to a depth of a few layers.
  QList<Node> UnderLayers(const Node& node, int depth = 0);
  // The accessible that node gives as its parent; nothing at the top.
  std::optional<Node> Parent(const Node& node);

  // One accessible's own description, text as a text field holds it, and
  // whether it has the keyboard focus.
  QString Description(const Node& node) { return Text(node, "Description"); }
  QString ContentsOf(const Node& node) { return Contents(node); }
  bool IsFocused(const Node& node) { return Focused(node); }
  // Where a text field's cursor stands, in characters; -1 where it tells none.
  int CaretOffset(const Node& node);
  // What a scroll bar or another control with a value tells of it.
  struct Range {
    double current = 0;
    double minimum = 0;
    double maximum = 0;
  };
  std::optional<Range> ValueOf(const Node& node);

 private:
  QString Text(const Node& node, const char* property);
  QVariant Property(const Node& node, const char* property);
  QString Contents(const Node& node);
  bool Focused(const Node& node);
  // What Find tells of node, or nothing.
  std::optional<Found> FoundAt(const std::optional<Node>& node);
  // The first accessible, in any registered program, of role roleName for
  // which matches holds.
  template <typename Matches>
  std::optional<Node> FindNode(const QString& roleName, Matches matches);

  std::optional<QDBusConnection> bus_;
};
