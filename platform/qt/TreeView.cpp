// Tree view with keyed nodes and an image list.
#include "platform/qt/TreeView.h"

#include <algorithm>
#include <stdexcept>

namespace kelvo::qt {

namespace {
// Keeps a tree widget's items reachable by key and by the order of adding, and gives them icons
// from an image list. AddNode enters a node in the tree, in order_ and, when it has a key, in
// keys_; the item itself carries its key and image number as data. The widget owns the items and
// the two lists only point to them, so nodes must be removed through RemoveNode or ClearNodes, or
// the lists keep dangling pointers.
constexpr int KeyRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 1;
}  // namespace

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  connect(this, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item, int) { emit NodeClick(item); });
}

int TreeView::AddImage(const QString& key, const QIcon& icon) {
  images_.emplace_back(key, icon);
  return ImageCount();
}

// Keys of images need not be unique; the first match wins.
int TreeView::ImageIndex(const QString& key) const {
  for (size_t i = 0; i < images_.size(); ++i)
    if (images_[i].first == key) return static_cast<int>(i) + 1;
  return 0;
}

void TreeView::CheckImage(int image) const {
  // 0 passes, as it means no image.
  if (image < 0 || image > ImageCount())
    throw std::invalid_argument("Image " + std::to_string(image) + " is not in the image list");
}

QTreeWidgetItem* TreeView::AddNode(const QString& parentKey, const QString& key,
                                   const QString& text, int image) {
  if (!key.isEmpty() && keys_.count(key))
    throw std::invalid_argument("Key is not unique in the tree: " + key.toStdString());
  QTreeWidgetItem* parent = nullptr;
  if (!parentKey.isEmpty()) {
    parent = NodeByKey(parentKey);
    if (!parent) throw std::invalid_argument("No node has the key " + parentKey.toStdString());
  }
  // Checked before the node exists: SetImage checks again, but a throw there would leave a
  // half-added node in the tree.
  CheckImage(image);
  auto* node = new QTreeWidgetItem(QStringList(text));
  node->setData(0, KeyRole, key);
  if (parent) parent->addChild(node);
  else addTopLevelItem(node);
  order_.push_back(node);
  // Nodes without a key stay out of the map, so there can be many of them.
  if (!key.isEmpty()) keys_[key] = node;
  SetImage(node, image);
  return node;
}

QTreeWidgetItem* TreeView::Node(int index) const {
  if (index < 1 || index > NodeCount()) return nullptr;
  return order_[index - 1];
}

QTreeWidgetItem* TreeView::NodeByKey(const QString& key) const {
  const auto it = keys_.find(key);
  return it == keys_.end() ? nullptr : it->second;
}

int TreeView::IndexOf(const QTreeWidgetItem* node) const {
  // Compares pointers without following them; the search is linear.
  const auto it = std::find(order_.begin(), order_.end(), node);
  return it == order_.end() ? 0 : static_cast<int>(it - order_.begin()) + 1;
}

QString TreeView::KeyOf(const QTreeWidgetItem* node) const {
  return node ? node->data(0, KeyRole).toString() : QString();
}

void TreeView::SetKey(QTreeWidgetItem* node, const QString& key) {
  const QString old = KeyOf(node);
  // Must come before the uniqueness test, which would find the node's own key.
  if (key == old) return;
  if (!key.isEmpty() && keys_.count(key))
    throw std::invalid_argument("Key is not unique in the tree: " + key.toStdString());
  if (!old.isEmpty()) keys_.erase(old);
  if (!key.isEmpty()) keys_[key] = node;
  node->setData(0, KeyRole, key);
}

int TreeView::ImageOf(const QTreeWidgetItem* node) const {
  return node ? node->data(0, ImageRole).toInt() : 0;
}

void TreeView::SetImage(QTreeWidgetItem* node, int image) {
  CheckImage(image);
  node->setData(0, ImageRole, image);
  // Image numbers start at 1 and the vector at 0, so image 3 is images_[2].
  node->setIcon(0, image > 0 ? images_[image - 1].second : QIcon());
}

// Drops the node and its descendants from both lists but deletes nothing. It must run before the
// delete, while the children can still be walked.
void TreeView::Forget(QTreeWidgetItem* node) {
  for (int i = 0; i < node->childCount(); ++i) Forget(node->child(i));
  const QString key = KeyOf(node);
  if (!key.isEmpty()) keys_.erase(key);
  order_.erase(std::remove(order_.begin(), order_.end(), node), order_.end());
}

void TreeView::RemoveNode(QTreeWidgetItem* node) {
  // A node that is not in order_ is left alone.
  if (!node || !IndexOf(node)) return;
  Forget(node);
  delete node;  // takes its children and leaves the tree
}

void TreeView::ClearNodes() {
  // The lists are emptied before clear() deletes the items they point to; the image list stays.
  order_.clear();
  keys_.clear();
  clear();
}

}  // namespace kelvo::qt
