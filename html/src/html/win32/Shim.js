(function () {
  'use strict';
  if (window.top !== window || window.__tervalonBridge) return;
  var words = new Uint32Array(4);
  crypto.getRandomValues(words);
  var page = Array.prototype.map.call(words, function (w) { return w.toString(36); }).join('');
  var table = [null];
  var handles = new Map();
  var sinks = new Map();
  var XHR = XMLHttpRequest, stringify = JSON.stringify, parse = JSON.parse, encode = encodeURIComponent;

  function handleOf(o) {
    var id = handles.get(o);
    if (id === undefined) { id = table.length; table.push(o); handles.set(o, id); }
    return id;
  }
  function out(v) {
    if (typeof v === 'string' || typeof v === 'boolean') return v;
    if (typeof v === 'number') return (Number.isInteger(v) && v >= -2147483648 && v <= 2147483647) ? v : null;
    if (v !== null && (typeof v === 'object' || typeof v === 'function')) {
      var kind = 's', tag = '';
      if (v instanceof Element) { kind = 'e'; tag = String(v.tagName); }
      else if (v instanceof MouseEvent) kind = 'm';
      else if (v instanceof Document) kind = 'd';
      return {h: handleOf(v), p: page, k: kind, t: tag};
    }
    return null;
  }
  function into(v) {
    if (v !== null && typeof v === 'object') return undefined;
    return v;
  }
  function host(message) {
    try {
      var x = new XHR();
      x.open('GET', 'tervalon-host://bridge/?' + encode(stringify(message)), false);
      x.send();
      return parse(x.responseText);
    } catch (e) {
      return null;
    }
  }
  function args(list) { return Array.prototype.map.call(list, out); }
  function space(path) {
    return new Proxy(function () {}, {
      get: function (t, name) {
        if (typeof name !== 'string') return undefined;
        var r = host({t: 'ids', p: path, n: name});
        if (!r || typeof r.d !== 'number') return undefined;
        var sub = path.concat([r.d]);
        if (r.c) return function () { return invoke(sub, arguments); };
        return space(sub);
      },
      apply: function (t, self, list) { return invoke(path, list); },
      set: function () { return false; }
    });
  }
  function invoke(path, list) {
    if (!path.length) return undefined;
    var r = host({t: 'invoke', p: path, a: args(list)});
    if (!r) return undefined;
    if (r.ns) return space(path);
    return 'r' in r ? r.r : undefined;
  }
  var external = space([]);
  try {
    Object.defineProperty(window, 'external', {get: function () { return external; }, configurable: false});
  } catch (e) {}

  function target(p, h) {
    if (p !== page || typeof h !== 'number' || h <= 0 || h >= table.length) throw 0;
    return table[h];
  }
  function pair(o, a, b) { return [out(o[a] | 0), out(o[b] | 0)]; }
  var ops = {
    doc: function () { return out(document); },
    get: function (o, a) { return out(o[a[0]]); },
    set: function (o, a) { o[a[0]] = into(a[1]); return null; },
    invoke: function (o, a) {
      var f = o[a[0]];
      if (typeof f !== 'function') throw 0;
      return out(f.apply(o, a.slice(1).map(into)));
    },
    list: function (o, a) {
      var f = o[a[0]];
      if (typeof f !== 'function') throw 0;
      return Array.prototype.map.call(f.apply(o, a.slice(1).map(into)), out);
    },
    items: function (o, a) { return Array.prototype.map.call(o[a[0]] || [], out); },
    names: function (o) { return Array.prototype.map.call(o.attributes || [], function (x) { return x.name; }); },
    pair: function (o, a) {
      if (!o.isConnected && a[2]) throw 0;
      return pair(o, a[0], a[1]);
    },
    attr: function (o, a) { var v = o.getAttribute(a[0]); return v === null ? null : String(v); },
    hasAttr: function (o, a) { return o.hasAttribute(a[0]); },
    append: function (o, a) { o.appendChild(target(a[0], a[1])); return null; },
    fire: function (o, a) {
      var name = String(a[0]).replace(/^on/i, '');
      o.dispatchEvent(new Event(name, {bubbles: true, cancelable: true}));
      return null;
    },
    resolve: function (o, a) {
      var parts = String(a[0]).split('.'), cur = o;
      for (var i = 0; i < parts.length; ++i) {
        if (cur === null || (typeof cur !== 'object' && typeof cur !== 'function') || !(parts[i] in cur)) throw 0;
        if (i === parts.length - 1) return out(cur);
        cur = cur[parts[i]];
      }
      throw 0;
    },
    listen: function (o, a) {
      var key = a[1];
      if (!sinks.has(key)) {
        var name = String(a[0]).replace(/^on/i, '');
        var f = function (ev) {
          var r = host({t: 'event', s: key});
          if (r && r.r === false) ev.preventDefault();
        };
        sinks.set(key, {name: name, f: f, o: o});
        o.addEventListener(name, f);
      }
      return null;
    },
    unlisten: function (o, a) {
      var sink = sinks.get(a[1]);
      if (sink) { sink.o.removeEventListener(sink.name, sink.f); sinks.delete(a[1]); }
      return null;
    }
  };
  Object.defineProperty(window, '__tervalonBridge', {
    value: function (op, p, h, a) {
      try {
        var f = ops[op];
        if (!f) throw 0;
        var o = op === 'doc' ? null : target(p, h);
        return stringify({r: f(o, a || [])});
      } catch (e) {
        return '{"x":1}';
      }
    },
    writable: false, configurable: false, enumerable: false
  });
})();
