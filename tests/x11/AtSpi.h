// Reads a program's accessible tree over AT-SPI, as a screen reader does:
// the accessibility bus is found through the session bus, and every
// program that registered there can be walked from the registry down.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

class AtSpi {
 public:
  struct Node {
    QString service;  // the program's name on the accessibility bus
    QString path;
  };
  struct Found {
    QString name;
    QString description;
  };

  // Connects to the accessibility bus of the session bus in the environment.
  bool Connect();

  // The first accessible, in any registered program, whose role is roleName
  // ("tool tip", "label", ...) and whose name starts with namePrefix.
  std::optional<Found> Find(const QString& roleName, const QString& namePrefix = {});

  // Whether any registered program has an accessible of role roleName
  // whose text, as a text field holds it, is text.
  bool HoldsText(const QString& roleName, const QString& text);

 private:
  QString Text(const Node& node, const char* property);
  QString RoleName(const Node& node);
  QString Contents(const Node& node);
  // The first accessible of role roleName for which matches holds.
  template <typename Matches>
  std::optional<Node> FindNode(const QString& roleName, Matches matches);
  QList<Node> Children(const Node& node);

  std::optional<QDBusConnection> bus_;
};
