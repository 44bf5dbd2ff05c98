// Put into a copy of a run page by scripts/bench-page.sh, right after the
// page's own program: times, in the browser, what a person waits for.
(function () {
  function layout() { return document.body.offsetHeight; }
  var m = {};
  layout();
  m.primeraFila = performance.now();
  m.filas = document.querySelectorAll('#tabla-listado tbody tr.fila').length;
  var cabeceras = document.querySelectorAll('#tabla-listado thead th');
  function medir(nombre, hacer) {
    var t = performance.now();
    hacer();
    layout();
    m[nombre] = performance.now() - t;
  }
  medir('ordenNumero', function () { cabeceras[5].click(); });
  medir('ordenTexto', function () { cabeceras[1].click(); });
  var filtro = document.getElementById('filtro');
  medir('filtro', function () { filtro.value = 'lopez'; filtro.dispatchEvent(new Event('input')); });
  m.conteo = document.getElementById('conteo').textContent;
  medir('sinFiltro', function () { filtro.value = ''; filtro.dispatchEvent(new Event('input')); });
  var pre = document.createElement('pre');
  pre.id = 'medidas';
  document.addEventListener('DOMContentLoaded', function () {
    m.documentoLeido = performance.now();
    pre.textContent = JSON.stringify(m);
    document.body.appendChild(pre);
  });
})();
