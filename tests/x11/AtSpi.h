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

  // The accessible whose role is roleName and that has the keyboard focus
  // now, if there is one: it takes the keys typed next.
  std::optional<Found> FindFocused(const QString& roleName);

 private:
  QString Text(const Node& node, const char* property);
  QString RoleName(const Node& node);
  bool Focused(const Node& node);
  QList<Node> Children(const Node& node);
  // The first accessible, in any registered program, of role roleName that
  // matches, read as Found.
  template <typename Matches>
  std::optional<Found> FindFirst(const QString& roleName, Matches matches);

  std::optional<QDBusConnection> bus_;
};
