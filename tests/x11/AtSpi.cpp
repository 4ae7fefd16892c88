#include "AtSpi.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";

// One reference to an accessible, (so): its bus name and object path.
AtSpi::Node ReadReference(const QDBusArgument& reference) {
  AtSpi::Node node;
  QDBusObjectPath path;
  reference.beginStructure();
  reference >> node.service >> path;
  reference.endStructure();
  node.path = path.path();
  return node;
}

}  // namespace

bool AtSpi::Connect() {
  // A plain call: a QDBusInterface would first read the launcher's
  // interface back, and Qt keeps what it read to the process's end.
  const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
  const QDBusReply<QString> address = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
  if (!address.isValid() || address.value().isEmpty()) return false;
  bus_ = QDBusConnection::connectToBus(address.value(), QStringLiteral("gbaview-test-a11y"));
  return bus_->isConnected();
}

QVariant AtSpi::Property(const Node& node, const char* property) {
  QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << QString::fromLatin1(kAccessible) << QString::fromLatin1(property);
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString AtSpi::Text(const Node& node, const char* property) { return Property(node, property).toString(); }

std::optional<AtSpi::Node> AtSpi::Parent(const Node& node) {
  const QVariant parent = Property(node, "Parent");
  if (!parent.canConvert<QDBusArgument>()) return std::nullopt;
  const Node found = ReadReference(parent.value<QDBusArgument>());
  if (found.path.isEmpty() || found.path == QLatin1String("/org/a11y/atspi/null")) return std::nullopt;
  return found;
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
  const auto list = reply.arguments().constFirst().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) children << ReadReference(list);
  list.endArray();
  return children;
}

QList<AtSpi::Node> AtSpi::UnderLayers(const Node& node, int depth) {
  QList<Node> met;
  for (const Node& child : Children(node)) {
    if (depth < 6 && RoleName(child) == QLatin1String("filler")) {
      met << UnderLayers(child, depth + 1);
    } else {
      met << child;
    }
  }
  return met;
}

QString AtSpi::Contents(const Node& node) {
  QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                     QStringLiteral("org.a11y.atspi.Text"),
                                                     QStringLiteral("GetText"));
  call << 0 << -1;  // from the start to the end
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return reply.arguments().constFirst().toString();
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
std::optional<AtSpi::Node> AtSpi::FindNode(const QString& roleName, Matches matches) {
  if (!bus_) return std::nullopt;
  QList<Node> pending = Children({QStringLiteral("org.a11y.atspi.Registry"),
                                  QStringLiteral("/org/a11y/atspi/accessible/root")});
  // The viewer's tree is small; the bound only keeps a broken one finite.
  for (int visited = 0; !pending.isEmpty() && visited < 2000; ++visited) {
    const Node node = pending.takeFirst();
    if (RoleName(node) == roleName && matches(node)) return node;
    pending << Children(node);
  }
  return std::nullopt;
}

std::optional<AtSpi::Found> AtSpi::FoundAt(const std::optional<Node>& node) {
  if (!node) return std::nullopt;
  return Found{Text(*node, "Name"), Text(*node, "Description"), *node};
}

std::optional<AtSpi::Found> AtSpi::Find(const QString& roleName, const QString& namePrefix) {
  return FoundAt(FindNode(roleName, [&](const Node& n) { return Text(n, "Name").startsWith(namePrefix); }));
}

bool AtSpi::HoldsText(const QString& roleName, const QString& text) {
  return FindNode(roleName, [&](const Node& n) { return Contents(n) == text; }).has_value();
}

std::optional<AtSpi::Found> AtSpi::FindFocused(const QString& roleName) {
  return FoundAt(FindNode(roleName, [this](const Node& n) { return Focused(n); }));
}

QStringList AtSpi::TextsOf(const QString& roleName) {
  QStringList texts;
  FindNode(roleName, [&](const Node& n) {
    texts << Contents(n);
    return false;
  });
  return texts;
}

std::optional<AtSpi::Range> AtSpi::ValueOf(const Node& node) {
  if (!bus_) return std::nullopt;
  const auto get = [&](const char* property) -> std::optional<double> {
    QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.atspi.Value") << QString::fromLatin1(property);
    const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    bool number = false;
    const double value = reply.arguments().constFirst().value<QDBusVariant>().variant().toDouble(&number);
    return number ? std::optional<double>(value) : std::nullopt;
  };
  const auto current = get("CurrentValue");
  const auto minimum = get("MinimumValue");
  const auto maximum = get("MaximumValue");
  if (!current || !minimum || !maximum) return std::nullopt;
  return Range{*current, *minimum, *maximum};
}

int AtSpi::CaretOffset(const Node& node) {
  if (!bus_) return -1;
  QDBusMessage call = QDBusMessage::createMethodCall(node.service, node.path,
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("Get"));
  call << QStringLiteral("org.a11y.atspi.Text") << QStringLiteral("CaretOffset");
  const QDBusMessage reply = bus_->call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
  bool number = false;
  const int offset = reply.arguments().constFirst().value<QDBusVariant>().variant().toInt(&number);
  return number ? offset : -1;
}
