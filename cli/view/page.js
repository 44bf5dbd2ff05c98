// The run page's program. It builds the page from the run's data (the
// element #datos-corrida): the settings, the summary, the chart, and the
// listing's rows as they come into view, so that a page of any size opens
// at once. Each employee's listing line, history and trace are read from
// the compressed blocks after this script only when the employee is opened.
//
// ?ordenar=N[&sentido=desc], ?filtro=TEXT and ?resultado=VALUE open the
// page sorted and filtered as a user's clicks and inputs would, so a link
// can point at a view; #e-N opens that employee's detail.
(function () {
  'use strict';

  // ---- numbers and texts as the page shows them ------------------------------

  // The digits of a whole number in groups of three, "." between.
  function grupos(entero) {
    var t = String(entero), salida = '';
    for (var i = 0; i < t.length; i++) {
      if (i > 0 && (t.length - i) % 3 === 0) salida += '.';
      salida += t.charAt(i);
    }
    return salida;
  }
  // A value given to the hundredth: sign, whole part and hundredths.
  function partes(v) {
    var centavos = Math.round(Math.abs(v) * 100);
    return { negativo: v < 0 && centavos > 0, entero: Math.floor(centavos / 100), centavos: centavos % 100 };
  }
  function dos(n) { return (n < 10 ? '0' : '') + n; }
  // "1.234,50", "-1.234,50"
  function decimal(v) {
    var p = partes(v);
    return (p.negativo ? '-' : '') + grupos(p.entero) + ',' + dos(p.centavos);
  }
  // "$ 1.234.567", "-$ 1.234,50"
  function pesos(v) {
    var p = partes(v);
    return (p.negativo ? '-' : '') + '$ ' + grupos(p.entero) + (p.centavos ? ',' + dos(p.centavos) : '');
  }
  // A text as a person searches it: without accents and case.
  function plegar(t) {
    return String(t).toLocaleLowerCase('es').normalize('NFD').replace(/[\u0300-\u036f]/g, '');
  }
  // For the tests of these functions.
  window.kolt3Pagina = { decimal: decimal, pesos: pesos, plegar: plegar };

  var fuente = document.getElementById('datos-corrida');
  if (!fuente) return;
  var D = JSON.parse(fuente.textContent);

  function $(id) { return document.getElementById(id); }
  function elemento(etiqueta, clase, texto) {
    var e = document.createElement(etiqueta);
    if (clase) e.className = clase;
    if (texto !== undefined) e.textContent = texto;
    return e;
  }
  function celda(fila, texto, clase) {
    var td = fila.insertCell();
    if (clase) td.className = clase;
    td.textContent = texto;
    return td;
  }
  function porcentaje(v) { return v === null ? '' : decimal(v) + ' %'; }
  function resultadoTexto(i) { return D.resultados[i][1]; }

  // ---- the run: header, settings, summary, footer ----------------------------

  var reversion = D.reversion;
  $('subtitulo').textContent = (D.empresa ? D.empresa + ' · ' : '') + 'Concepto ' + D.concepto + ' · periodo ' +
      D.desde + ' a ' + D.hasta + ' · ' + D.inicio;
  var campos = [
    ['Número', String(D.numero)], ['Tipo', D.tipo], ['Inicio', D.inicio], ['Fin', D.fin], ['Usuario', D.usuario],
    ['Concepto', D.concepto], ['Periodo', D.desde || D.hasta ? D.desde + ' a ' + D.hasta : ''], ['Año', D.ano],
    ['Modo', D.modo, true], ['Destino', D.destino, true], ['Filtro', D.filtro, true], ['Empresa', D.empresa, true],
    ['Versión', D.version], ['Código de salida', D.salida],
    ['Archivo del listado', D.archivoListado, true], ['Archivo de traza', D.archivoTraza, true]
  ];
  var lista = document.querySelector('#datos dl');
  campos.forEach(function (c) {
    if (c[2] && reversion) return;
    lista.appendChild(elemento('dt', '', c[0]));
    lista.appendChild(elemento('dd', '', c[1] ? c[1] : '—'));
  });
  var cifras = reversion
    ? [['empleados considerados', D.cifras.seleccionados], ['restaurados', D.cifras.actualizados],
       ['sin restaurar', D.cifras.sinRestaurar]]
    : [['seleccionados', D.cifras.seleccionados], ['listados', D.cifras.listados],
       ['actualizados', D.cifras.actualizados], ['con cambio de procedimiento o porcentaje', D.cifras.cambiados],
       ['no calculados', D.cifras.noCalculados], ['pasados por alto', D.cifras.pasados]];
  var resumen = document.querySelector('#resumen .resumen');
  cifras.forEach(function (c) {
    var d = elemento('div', 'cifra');
    d.appendChild(elemento('b', '', String(c[1])));
    d.appendChild(document.createTextNode(c[0]));
    resumen.appendChild(d);
  });
  $('pie').textContent = 'Generado por ' + D.programa + ' el ' + D.generado +
      '. Página autónoma: no usa red, tipos de letra ni programas externos.';
  if (D.trazaNoDisponible) {
    $('traza-no-disponible').textContent = 'La traza de la corrida no está disponible: ' + D.trazaNoDisponible + '.';
    $('traza-no-disponible').hidden = false;
  }

  // Each employee by its fetch order: [row, listed].
  var porOrden = null;
  function empleado(seq) {
    if (!porOrden) {
      porOrden = new Map();
      D.filas.forEach(function (f) { porOrden.set(f[0], { codigo: f[2], nombre: f[3], resultado: f[1] }); });
      D.otros.forEach(function (f) { porOrden.set(f[0], { codigo: f[1], nombre: f[2], resultado: f[3] }); });
    }
    return porOrden.get(seq);
  }

  // ---- rows built as they come into view ---------------------------------------

  // A table whose body holds only the rows near its visible part, between
  // two filler rows that keep the height of the others.
  function TablaVirtual(tabla, columnas, llenar) {
    var caja = tabla.parentNode, cuerpo = tabla.tBodies[0];
    var self = this, alto = 27, medido = 0, desde = -1, hasta = -1, todas = false;
    this.total = 0;
    function relleno() {
      var tr = document.createElement('tr');
      tr.className = 'relleno';
      var td = tr.insertCell();
      td.colSpan = columnas;
      return tr;
    }
    var arriba = relleno(), abajo = relleno();
    this.mostrar = function (forzar) {
      var visible = Math.max(caja.clientHeight, window.innerHeight || 0);
      var primero = todas ? 0 : Math.max(0, Math.floor(caja.scrollTop / alto) - 20);
      var ultimo = todas ? self.total : Math.min(self.total, primero + Math.ceil(visible / alto) + 40);
      if (!forzar && primero === desde && ultimo === hasta) return;
      desde = primero; hasta = ultimo;
      var trozo = document.createDocumentFragment();
      trozo.appendChild(arriba);
      for (var k = primero; k < ultimo; k++) trozo.appendChild(llenar(k));
      trozo.appendChild(abajo);
      cuerpo.textContent = '';
      cuerpo.appendChild(trozo);
      // The rows' height, measured on the first built: the fillers stand
      // for thousands of rows, so a fraction of a pixel matters.
      if (ultimo > primero && !medido) {
        medido = cuerpo.rows[1].getBoundingClientRect().height;
        if (medido > 0 && medido !== alto) { alto = medido; self.mostrar(true); return; }
      }
      arriba.cells[0].style.height = primero * alto + 'px';
      abajo.cells[0].style.height = (self.total - ultimo) * alto + 'px';
      arriba.hidden = primero === 0;
      abajo.hidden = ultimo === self.total;
    };
    // The browser sends scroll events once a frame at most.
    caja.addEventListener('scroll', function () { self.mostrar(false); });
    // Printed, the table has every row.
    window.addEventListener('beforeprint', function () { todas = true; self.mostrar(true); });
    window.addEventListener('afterprint', function () { todas = false; self.mostrar(true); });
  }

  // ---- the chart ------------------------------------------------------------------

  function grafico() {
    var G = D.grafico, W = 560, H = 360, L = 56, T = 16, R = 16, B = 48, w = W - L - R, h = H - T - B;
    var ns = 'http://www.w3.org/2000/svg';
    function acotar(v) { return Math.min(Math.max(v, 0), G.tope); }
    function x(v) { return (L + acotar(v) / G.tope * w).toFixed(1); }
    function y(v) { return (T + h - acotar(v) / G.tope * h).toFixed(1); }
    function svg(etiqueta, atributos, texto) {
      var e = document.createElementNS(ns, etiqueta);
      for (var a in atributos) e.setAttribute(a, atributos[a]);
      if (texto !== undefined) e.textContent = texto;
      return e;
    }
    var s = svg('svg', { id: 'grafico-porcentajes', role: 'img', viewBox: '0 0 560 360', width: 560, height: 360,
                         'aria-label': 'Porcentaje anterior frente al nuevo' });
    s.appendChild(svg('rect', { x: L, y: T, width: w, height: h, 'class': 'fondo' }));
    for (var i = 0; i <= 5; i++) {
      var v = G.tope * i / 5;
      s.appendChild(svg('line', { 'class': 'reja', x1: x(v), y1: T, x2: x(v), y2: T + h }));
      s.appendChild(svg('line', { 'class': 'reja', x1: L, y1: y(v), x2: L + w, y2: y(v) }));
      s.appendChild(svg('text', { 'class': 'eje', x: x(v), y: T + h + 16, 'text-anchor': 'middle' }, decimal(v)));
      s.appendChild(svg('text', { 'class': 'eje', x: L - 6, y: (+y(v) + 4).toFixed(1), 'text-anchor': 'end' }, decimal(v)));
    }
    s.appendChild(svg('line', { 'class': 'diagonal', x1: x(0), y1: y(0), x2: x(G.tope), y2: y(G.tope) }));
    s.appendChild(svg('text', { 'class': 'titulo-eje', x: L + w / 2, y: H - 10, 'text-anchor': 'middle' },
                      'Porcentaje anterior'));
    s.appendChild(svg('text', { 'class': 'titulo-eje', transform: 'rotate(-90)', x: -(T + h / 2), y: 16,
                                'text-anchor': 'middle' }, 'Porcentaje nuevo'));
    var puntos = document.createDocumentFragment();
    G.puntos.forEach(function (p) {
      var e = empleado(p[3]);
      var titulo = p[2] === 1 ? e.codigo + ' ' + e.nombre : p[2] + ' empleados (entre ellos ' + e.codigo + ' ' + e.nombre + ')';
      var c = svg('circle', { 'class': p[4] > 0 ? 'sube' : p[4] < 0 ? 'baja' : 'igual', cx: x(p[0]), cy: y(p[1]),
                              r: p[2] === 1 ? 4 : Math.min(9, 4 + Math.log2(p[2])).toFixed(1) });
      c.appendChild(svg('title', {}, titulo + ': ' + decimal(p[0]) + ' % → ' + decimal(p[1]) + ' %'));
      puntos.appendChild(c);
    });
    s.appendChild(puntos);
    document.querySelector('#cambios .grafico').insertBefore(s, document.querySelector('#cambios .leyenda'));
    $('suben').textContent = G.suben;
    $('bajan').textContent = G.bajan;
    $('iguales').textContent = G.iguales;
    $('cambios').hidden = false;
  }

  // ---- the listing: sorted, filtered, built as it scrolls ---------------------------

  var filas = D.filas, columnas = D.columnas, numeroColumnas = columnas.length + 1;
  var cabeceras = [];
  var orden = null;          // every row, in the order of the sort
  var mostradas = null;      // the rows that pass the filter, in that order
  var columna = -1, ascendente = true, plegados = null;
  var listado = null;

  // The cell of row f in column c: its text and how it is sorted.
  function valor(f, c) { return c < columnas.length ? f[2 + c] : resultadoTexto(f[1]); }
  function mostrado(f, c) { return formato(valor(f, c), c); }
  function formato(v, c) {
    var tipo = c < columnas.length ? columnas[c][1] : 't';
    if (tipo === 't' || tipo === 'f') return v;
    if (v === null) return '';
    return tipo === '$' ? pesos(v) : tipo === 'p' ? decimal(v) + ' %' : decimal(v);
  }
  function esNumero(c) { return c < columnas.length && 'p$un'.indexOf(columnas[c][1]) >= 0; }

  function filaListado(k) {
    var f = filas[mostradas[k]], tr = document.createElement('tr');
    tr.className = 'fila';
    tr.dataset.seq = f[0];
    for (var c = 0; c < numeroColumnas; c++) celda(tr, mostrado(f, c), esNumero(c) ? 'num' : '');
    return tr;
  }

  function ordenar(c) {
    ascendente = columna === c ? !ascendente : true;
    var misma = columna === c;
    columna = c;
    if (misma) {
      orden.reverse();
    } else {
      var n = filas.length, claves = new Array(n), tipo = c < columnas.length ? columnas[c][1] : 't';
      for (var i = 0; i < n; i++) {
        var v = valor(filas[i], c);
        if (tipo === 'f') v = v.length === 10 ? v.slice(6) + v.slice(3, 5) + v.slice(0, 2) : '';
        claves[i] = esNumero(c) ? (v === null ? -Infinity : v) : v;
      }
      var comparar;
      if (esNumero(c)) {
        comparar = function (a, b) { return claves[a] < claves[b] ? -1 : claves[a] > claves[b] ? 1 : filas[a][0] - filas[b][0]; };
      } else {
        var cotejo = new Intl.Collator('es').compare;
        comparar = function (a, b) { return cotejo(claves[a], claves[b]) || filas[a][0] - filas[b][0]; };
      }
      orden = Array.from(orden).sort(comparar);
    }
    for (var h = 0; h < cabeceras.length; h++) cabeceras[h].removeAttribute('aria-sort');
    cabeceras[c].setAttribute('aria-sort', ascendente ? 'ascending' : 'descending');
    filtrar();
  }

  function filtrar() {
    var t = plegar($('filtro').value.trim()), r = $('filtro-resultado').value;
    if (!t && !r) {
      mostradas = orden;
    } else {
      if (t && !plegados) plegados = filas.map(function (f) { return plegar(f[2] + ' ' + f[3]); });
      mostradas = [];
      for (var k = 0; k < orden.length; k++) {
        var i = orden[k];
        if ((!t || plegados[i].indexOf(t) >= 0) && (!r || D.resultados[filas[i][1]][0] === r)) mostradas.push(i);
      }
    }
    listado.total = mostradas.length;
    $('conteo').textContent = mostradas.length + ' de ' + filas.length + ' empleados';
    listado.mostrar(true);
  }

  function armarListado() {
    $('listado').hidden = false;
    $('sin-texto').hidden = !D.sinTexto;
    var tabla = $('tabla-listado'), fila = tabla.tHead.rows[0];
    // Each column as wide as its widest text, so it keeps its width while
    // the rows change.
    for (var c = 0; c < numeroColumnas; c++) {
      var th = document.createElement('th');
      th.dataset.tipo = esNumero(c) ? 'numero' : 'texto';
      var ancho = 0;
      if (c === 1 || c === 0 || c === columnas.length) {
        for (var i = 0; i < filas.length; i++) ancho = Math.max(ancho, String(valor(filas[i], c)).length);
      } else if (esNumero(c)) {
        var mayor = 0, menor = 0;
        for (var j = 0; j < filas.length; j++) {
          var v = filas[j][2 + c];
          if (v !== null) { mayor = Math.max(mayor, v); menor = Math.min(menor, v); }
        }
        ancho = Math.max(formato(mayor, c).length, formato(menor, c).length);
      }
      if (ancho) th.style.minWidth = Math.min(ancho, 60) * 0.62 + 1.4 + 'em';
      th.textContent = c < columnas.length ? columnas[c][0] : 'Resultado';
      (function (k) { th.addEventListener('click', function () { ordenar(k); }); })(c);
      fila.appendChild(th);
      cabeceras.push(th);
    }
    orden = filas.map(function (f, i) { return i; });
    listado = new TablaVirtual(tabla, numeroColumnas, filaListado);
    tabla.tBodies[0].addEventListener('click', function (ev) {
      var tr = ev.target.closest('tr.fila');
      if (tr) abrir(+tr.dataset.seq, true);
    });
    $('filtro').addEventListener('input', filtrar);
    $('filtro-resultado').addEventListener('change', filtrar);
    var q = new URLSearchParams(location.search);
    if (q.has('filtro')) $('filtro').value = q.get('filtro');
    if (q.has('resultado')) $('filtro-resultado').value = q.get('resultado');
    var pedida = q.has('ordenar') ? parseInt(q.get('ordenar'), 10) : -1;
    if (pedida >= 0 && pedida < numeroColumnas) {
      ordenar(pedida);
      if (q.get('sentido') === 'desc') ordenar(pedida);
    } else {
      filtrar();
    }
  }

  function armarOtros() {
    var otros = D.otros;
    $('titulo-otros').textContent = reversion ? 'Empleados de la reversión' : 'Empleados no listados';
    if (!otros.length) { $('ninguno').hidden = false; return; }
    var tabla = $('tabla-otros');
    tabla.parentNode.hidden = false;
    var t = new TablaVirtual(tabla, 8, function (k) {
      var f = otros[k], tr = document.createElement('tr');
      tr.className = 'otro';
      tr.dataset.seq = f[0];
      celda(tr, f[1], 'codigo');
      celda(tr, f[2]);
      celda(tr, resultadoTexto(f[3]));
      celda(tr, f[4]);
      celda(tr, f[5]);
      celda(tr, decimal(f[6]), 'num');
      celda(tr, decimal(f[7]), 'num');
      celda(tr, f[8]);
      return tr;
    });
    t.total = otros.length;
    t.mostrar(true);
    tabla.tBodies[0].addEventListener('click', function (ev) {
      var tr = ev.target.closest('tr.otro');
      if (tr) abrir(+tr.dataset.seq, true);
    });
  }

  // ---- each employee's detail, read when opened ---------------------------------

  var indice = null, bloques = new Map();
  // When the page is read to its end: the index of the details.
  function conIndice(hacer) {
    function leer() {
      if (!indice) {
        var e = $('indice');
        indice = e ? JSON.parse(e.textContent) : { empleados: [], corrida: null, lineasCorrida: 0 };
        indice.porOrden = new Map();
        for (var i = 0; i < indice.empleados.length; i += 6) indice.porOrden.set(indice.empleados[i], i);
      }
      hacer(indice);
    }
    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', leer);
    else leer();
  }
  // The bytes of block b, decompressed once.
  function bloque(b) {
    if (!bloques.has(b)) {
      var texto = atob($('b-' + b).textContent), bytes = new Uint8Array(texto.length);
      for (var i = 0; i < texto.length; i++) bytes[i] = texto.charCodeAt(i);
      bloques.set(b, new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')))
        .arrayBuffer().then(function (a) { return new Uint8Array(a); }));
    }
    return bloques.get(b);
  }
  var utf8 = new TextDecoder();
  // The three parts of a detail from its entry in the index (at i).
  function partesDetalle(lista, i) {
    return bloque(lista[i + 1]).then(function (bytes) {
      var desde = lista[i + 2], linea = lista[i + 3], json = lista[i + 4], traza = lista[i + 5];
      var inicio = desde + Math.max(linea, 0);
      return {
        linea: linea < 0 ? null : utf8.decode(bytes.subarray(desde, inicio)),
        datos: json ? JSON.parse(utf8.decode(bytes.subarray(inicio, inicio + json))) : null,
        traza: traza < 0 ? null : utf8.decode(bytes.subarray(inicio + json, inicio + json + traza))
      };
    });
  }

  function historia(serie) {
    var t = elemento('table', 'historia');
    var cab = t.createTHead().insertRow();
    ['Corrida', 'Tipo', 'Inicio', 'Resultado', 'Proc. ant.', 'Proc. nuevo', '% anterior', '% nuevo', '% listado']
      .forEach(function (h) { cab.appendChild(elemento('th', '', h)); });
    var cuerpo = t.createTBody();
    serie.forEach(function (s) {
      var tr = cuerpo.insertRow();
      if (s[0] === D.numero) tr.className = 'actual';
      celda(tr, String(s[0])); celda(tr, s[1]); celda(tr, s[2]); celda(tr, s[3]); celda(tr, s[4]); celda(tr, s[5]);
      celda(tr, decimal(s[6]), 'num'); celda(tr, decimal(s[7]), 'num'); celda(tr, s[8] === null ? '' : decimal(s[8]), 'num');
    });
    return t;
  }

  // Opens the detail of the employee of that fetch order, above the others
  // opened.
  function abrir(seq, desplazar) {
    var e = empleado(seq);
    if (!e) return;
    var hecho = $('e-' + seq);
    if (hecho) {
      hecho.open = true;
      if (desplazar) hecho.scrollIntoView();
      return;
    }
    var d = elemento('details', 'empleado');
    d.id = 'e-' + seq;
    d.open = true;
    var s = elemento('summary');
    s.appendChild(elemento('span', 'codigo', e.codigo));
    s.appendChild(document.createTextNode(' ' + e.nombre + ' — ' + resultadoTexto(e.resultado)));
    d.appendChild(s);
    var cuerpo = elemento('div', 'cuerpo');
    cuerpo.appendChild(elemento('p', 'pista', 'Leyendo el detalle…'));
    d.appendChild(cuerpo);
    var lista = $('detalles');
    lista.insertBefore(d, lista.firstChild);
    if (desplazar) d.scrollIntoView();
    conIndice(function (ind) {
      var i = ind.porOrden.get(seq);
      if (i === undefined) return;
      partesDetalle(ind.empleados, i).then(function (p) {
        cuerpo.textContent = '';
        if (p.datos[0]) cuerpo.appendChild(elemento('p', 'motivo', 'Motivo: ' + p.datos[0]));
        cuerpo.appendChild(elemento('h4', '', 'Línea del listado'));
        cuerpo.appendChild(p.linea === null ? elemento('p', 'aviso', 'Sin línea en el listado.')
                                            : elemento('pre', 'linea', p.linea));
        cuerpo.appendChild(elemento('h4', '', 'Historia del porcentaje'));
        cuerpo.appendChild(historia(p.datos[1]));
        cuerpo.appendChild(elemento('h4', '', 'Traza'));
        if (p.traza === null) {
          cuerpo.appendChild(elemento('p', 'aviso', 'La traza no está disponible: ' + D.trazaNoDisponible + '.'));
        } else if (p.traza) {
          cuerpo.appendChild(elemento('pre', 'traza', p.traza));
        } else {
          cuerpo.appendChild(elemento('p', 'aviso', 'La traza no tiene líneas de este empleado.'));
        }
        if (desplazar) d.scrollIntoView();
      });
    });
  }

  // The run's own lines of the trace, read when opened.
  function lineasCorrida(ind) {
    if (!ind.corrida) return;
    var d = elemento('details', 'empleado');
    d.id = 'traza-corrida';
    d.appendChild(elemento('summary', '', 'Líneas de la corrida en la traza (' + ind.lineasCorrida + ')'));
    var cuerpo = elemento('div', 'cuerpo');
    d.appendChild(cuerpo);
    var leido = false;
    d.addEventListener('toggle', function () {
      if (!d.open || leido) return;
      leido = true;
      partesDetalle(ind.corrida, 0).then(function (p) { cuerpo.appendChild(elemento('pre', 'traza', p.traza)); });
    });
    $('detalle').appendChild(d);
  }

  function abrirDireccion() {
    var m = /^#e-(\d+)$/.exec(location.hash);
    if (m) abrir(parseInt(m[1], 10), true);
    else if (location.hash === '#traza-corrida') conIndice(function () { var d = $('traza-corrida'); if (d) { d.open = true; d.scrollIntoView(); } });
  }

  if (!reversion) armarListado();
  armarOtros();
  if (!reversion) grafico();
  conIndice(lineasCorrida);
  abrirDireccion();
  window.addEventListener('hashchange', abrirDireccion);
})();
