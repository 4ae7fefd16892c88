#include "AtSpi.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

}  // namespace

bool AtSpi::Connect() {
  QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                          QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
  const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
  if (!address.isValid() || address.value().isEmpty()) return false;
  bus_ = QDBusConnection::connectToBus(address.value(), QStringLiteral("gbaview-test-a11y"));
  return bus_->isConnected();
}

QString AtSpi::Text(const Node& node, const char* property) {
  QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << QString::fromLatin1(kAccessible) << QString::fromLatin1(property);
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

QString AtSpi::RoleName(const Node& node) {
  const QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QString::fromLatin1(kAccessible),
                                                           QStringLiteral("GetRoleName"));
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().toString();
}

QList<AtSpi::Node> AtSpi::Children(const Node& node) {
  const QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QString::fromLatin1(kAccessible),
                                                           QStringLiteral("GetChildren"));
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  QList<Node> children;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return children;
  // a(so): the bus name and object path of each child.
  const auto list = reply.arguments().constFirst().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    Node child;
    QDBusObjectPath path;
    list.beginStructure();
    list >> child.service >> path;
    list.endStructure();
    child.path = path.path();
    children << child;
  }
  list.endArray();
  return children;
}

bool AtSpi::Focused(const Node& node) {
  constexpr unsigned kFocusedState = 12;  // ATSPI_STATE_FOCUSED, a bit of the first word
  const QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                           QString::fromLatin1(kAccessible),
                                                           QStringLiteral("GetState"));
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  // au: the states as a set of bits, 32 to a word.
  const auto words = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
  return !words.isEmpty() && (words.constFirst() >> kFocusedState & 1u);
}

template <typename Matches>
std::optional<AtSpi::Found> AtSpi::FindFirst(const QString& roleName, Matches matches) {
  if (!bus_) return std::nullopt;
  QList<Node> pending = Children({QStringLiteral("org.a11y.atspi.Registry"),
                                  QStringLiteral("/org/a11y/atspi/accessible/root")});
  // The viewer's tree is small; the bound only keeps a broken one finite.
  for (int visited = 0; !pending.isEmpty() && visited < 2000; ++visited) {
    const Node node = pending.takeFirst();
    if (RoleName(node) == roleName) {
      const QString name = Text(node, "Name");
      if (matches(node, name)) return Found{name, Text(node, "Description")};
    }
    pending << Children(node);
  }
  return std::nullopt;
}

std::optional<AtSpi::Found> AtSpi::Find(const QString& roleName, const QString& namePrefix) {
  return FindFirst(roleName, [&](const Node&, const QString& name) { return name.startsWith(namePrefix); });
}

std::optional<AtSpi::Found> AtSpi::FindFocused(const QString& roleName) {
  return FindFirst(roleName, [this](const Node& node, const QString&) { return Focused(node); });
}
